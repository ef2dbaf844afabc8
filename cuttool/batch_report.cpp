// The report of a batch: opened beside the run and checked against its
// files, and one JSON line per input.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "batch_run.h"
#include "hostfiles.h"
#include "output_file.h"

namespace cuttool {

// Opens the report, compares it with the run's files and turns each finished input into one JSON
// line. RunBatch calls OpenReport and then ReportClash, and on a clash RemoveCreatedReport if the
// file is new; after that each ReportLine goes out through WriteAll. WriteAll loops because write
// may take only part of the bytes.
bool WriteAll(int fd, const char* p, size_t left) {
    while (left > 0) {
        ssize_t put = write(fd, p, left);
        if (put < 0 && errno == EINTR)
            continue;
        // 0 counts as a failure too, since trying again could loop without end.
        if (put <= 0)
            return false;
        p += put;
        left -= static_cast<size_t>(put);
    }
    return true;
}

int OpenReport(const std::string& name, bool* created, std::string* problem) {
    std::string path;
    *created = false;
    if (!HostPath(OutputName(name), &path)) {
        *problem = "not a file name";
        return -1;
    }
    int inherited = zplatform::InheritedDescriptorOf(path);
    int fd = -1;
    if (inherited >= 0) {
        // A duplicate, so that closing the report leaves the inherited descriptor open; it is
        // numbered 3 or more to stay clear of the standard streams.
        fd = fcntl(inherited, F_DUPFD_CLOEXEC, 3);
    } else {
        // Asked before the open, because afterwards O_CREAT would have made the file exist in
        // either case. O_APPEND then keeps the lines of earlier runs.
        struct stat st;
        *created = stat(path.c_str(), &st) != 0;
        fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        *created = false;
        *problem = WriteProblem(name);
    }
    return fd;
}

void RemoveCreatedReport(const std::string& name, int fd) {
    std::string path;
    struct stat opened, named;
    // unlink on a symbolic link would remove the link and leave the new file, so the link is
    // resolved first.
    char* real = HostPath(OutputName(name), &path) ? realpath(path.c_str(), nullptr) : nullptr;
    // Device and inode must match the open descriptor: a file that has since taken the name is not
    // the one created here and stays.
    if (real != nullptr && fstat(fd, &opened) == 0 && stat(real, &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        unlink(real);
    std::free(real);
}

std::string ReportClash(const BatchSettings& settings, const std::vector<BatchItem>& items,
                        int reportFd) {
    struct stat st;
    if (fstat(reportFd, &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    const std::string report = "the report '" + settings.report + "' is the same file as ";
    if (!settings.list.empty() && !SameFileProblem(settings.list, settings.report).empty())
        return report + "the list '" + settings.list + "'";
    // All items are compared, not just this run's share, so the report can't be written into a
    // file that belongs to another shard either.
    for (const BatchItem& item : items) {
        if (!SameFileProblem(item.source, settings.report).empty())
            return report + "the input '" + item.source + "'";
        if (IsSameFile(OutputName(settings.report).c_str(), OutputName(item.target).c_str()))
            return report + "the output '" + item.target + "'";
    }
    return "";
}

std::string ReportLine(const BatchItem& item, const BatchOutcome& outcome,
                       const std::string& message, long long bytes, double milliseconds,
                       const std::string& run) {
    // Both tables are indexed by the enum values, so their order must follow Status and Verified
    // in BatchOutcome.
    static const char* const kStatus[] = {"converted", "failed", "skipped"};
    static const char* const kVerified[] = {"null", "true", "false"};
    auto number = [](long long n) { return n < 0 ? std::string("null") : std::to_string(n); };
    // Put between quotes without JsonString, as hexadecimal digits need no escape.
    auto digest = [](const std::string& hex) {
        return hex.empty() ? std::string("null") : "\"" + hex + "\"";
    };
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", milliseconds);
    // The newline is part of the string, so WriteAll is handed the whole line in one call.
    return "{\"source\":" + JsonString(item.source) + ",\"target\":" + JsonString(item.target) +
           ",\"status\":\"" + kStatus[outcome.status] + "\",\"message\":" + JsonString(message) +
           ",\"width\":" + number(outcome.width) + ",\"height\":" + number(outcome.height) +
           ",\"bytes\":" + number(bytes) + ",\"milliseconds\":" + ms +
           ",\"source_sha256\":" + digest(outcome.sourceSha256) +
           ",\"target_sha256\":" + digest(outcome.targetSha256) +
           ",\"verified\":" + kVerified[outcome.verified] + ",\"run\":" + JsonString(run) + "}\n";
}

std::string RunId(std::time_t start, long pid) {
    // Start 0 in process 42 gives "1970-01-01T00:00:00Z-42".
    std::tm utc{};
    gmtime_r(&start, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(when) + "-" + std::to_string(pid);
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    char escape[8];
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || c == 0x7F) {
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
            i++;
            continue;
        }
        // The length of a well-formed sequence starting here, 0 for none:
        // no overlong form, no surrogate, nothing above U+10FFFF.
        size_t len = 0;
        // 0x80 to 0xC1 and 0xF5 to 0xFF start no sequence; they leave len at 0 and are escaped
        // below.
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4;
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        if (len != 0 && i + len <= n) {
            unsigned char c1 = s[i + 1];
            unsigned char low = 0x80, high = 0xBF;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
            else if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
            bool ok = c1 >= low && c1 <= high;
            for (size_t k = 2; ok && k < len; k++)
                ok = (s[i + k] & 0xC0) == 0x80;
            if (ok) {
                out.append(text, i, len);
                i += len;
                continue;
            }
        }
        std::snprintf(escape, sizeof escape, "\\udc%02x", c);
        out += escape;
        i++;
    }
    return out + "\"";
}

}  // namespace cuttool
