// Lists and reports of cuttool's batches: the first byte says whether the
// list is separated by NUL characters (-0, its lowest bit), the rest is the
// list file. It is read as `cuttool decode --output-dir DIR --files-from
// LIST [-0]` reads it: a list of lines holding a NUL is a usage error,
// anything else gives its names, each one non-empty and free of the
// separator, and the names put back together with the separator are the
// list without its empty entries. Each name becomes an item of the output
// directory (or the usage error of a name that gives no output name, or of
// two that give one), and a report line of the name, its target and a
// message holding it: one line of valid JSON whose strings give back every
// byte of the name.
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cctype>
#include <cstring>
#include <ctime>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "batch.h"
#include "commands.h"
#include "fuzz.h"

using zfuzz::Check;

namespace {

const cuttool::Command* Decode() {
    for (const cuttool::Command* c = cuttool::kCommands; c->name != nullptr; c++)
        if (std::strcmp(c->name, "decode") == 0)
            return c;
    return nullptr;
}

// The list as its names should come out: the separator after each entry,
// empty entries dropped.
std::string WithoutEmptyEntries(const std::string& bytes, char separator) {
    std::string out;
    for (char c : bytes) {
        if (c == separator && (out.empty() || out.back() == separator))
            continue;
        out += c;
    }
    if (!out.empty() && out.back() != separator)
        out += separator;
    return out;
}

void PutUtf8(uint32_t c, std::string* out) {
    if (c < 0x80) {
        *out += static_cast<char>(c);
    } else if (c < 0x800) {
        *out += static_cast<char>(0xC0 | (c >> 6));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += static_cast<char>(0xE0 | (c >> 12));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (c >> 18));
        *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The bytes a report's string stands for: UTF-8 as it is, and each lone
// \udc80 to \udcff the byte 0x80 to 0xff it escapes. False for any other
// lone surrogate, which the report never writes.
bool BytesOf(const QString& text, std::string* bytes) {
    bytes->clear();
    for (qsizetype i = 0; i < text.size(); i++) {
        const uint32_t unit = text[i].unicode();
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
            text[i + 1].unicode() >= 0xDC00 && text[i + 1].unicode() <= 0xDFFF) {
            PutUtf8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1].unicode() - 0xDC00), bytes);
            i++;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            *bytes += static_cast<char>(unit - 0xDC00);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        } else {
            PutUtf8(unit, bytes);
        }
    }
    return true;
}

// Checks that line is one JSON object of the report, its strings giving
// back item and message byte for byte.
void CheckReportLine(const std::string& line, const cuttool::BatchItem& item,
                     const std::string& message, const std::string& run) {
    Check(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1);
    for (char c : line.substr(0, line.size() - 1))
        Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
    Check(error.error == QJsonParseError::NoError && doc.isObject());
    const QJsonObject object = doc.object();
    const char* const keys[] = {"source", "target",        "status",        "message",
                                "width",  "height",        "bytes",         "milliseconds",
                                "run",    "source_sha256", "target_sha256", "verified"};
    Check(object.size() == static_cast<qsizetype>(std::size(keys)));
    for (const char* key : keys)
        Check(object.contains(QLatin1String(key)));
    std::string bytes;
    Check(BytesOf(object.value("source").toString(), &bytes) && bytes == item.source);
    Check(BytesOf(object.value("target").toString(), &bytes) && bytes == item.target);
    Check(BytesOf(object.value("message").toString(), &bytes) && bytes == message);
    Check(object.value("run").toString().toStdString() == run);
    Check(object.value("status").toString() == QLatin1String("failed"));
    Check(object.value("width").isNull() && object.value("bytes").isNull());
    Check(object.value("target_sha256").isNull() && object.value("verified").isNull());
}

}  // namespace

int FuzzLists(const uint8_t* data, size_t size) {
    zfuzz::StartPlatform();
    static const cuttool::Command* decode = Decode();
    Check(decode != nullptr);
    if (size < 1)
        return 0;
    const bool nulSeparated = (data[0] & 1) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string list = zfuzz::WriteScratchFile("list", data + 1, size - 1);
    const std::string dir = zfuzz::ScratchDirectory() + "/out";

    cuttool::Invocation call{decode, {"--output-dir", dir, "--parents", "--files-from", list}};
    if (nulSeparated)
        call.args.push_back("-0");
    cuttool::Arguments args;
    cuttool::BatchInputs in;
    int status;
    std::vector<cuttool::BatchItem> items;
    bool itemsMade = false;
    {
        zfuzz::Silenced err(STDERR_FILENO);
        Check(cuttool::ParseBatchArguments(call, {}, &args));
        status = cuttool::ReadBatchInputs(call, args, &in);
        if (status == cuttool::kExitOk)
            itemsMade = cuttool::OutputDirItems(call, in, cuttool::LastComponent, &items) ==
                        cuttool::kExitOk;
    }
    const char separator = nulSeparated ? '\0' : '\n';
    if (!nulSeparated && bytes.find('\0') != std::string::npos) {
        Check(status == cuttool::kExitUsage && in.names.empty());
        return 0;
    }
    Check(status == cuttool::kExitOk);
    std::string joined;
    for (const std::string& name : in.names) {
        Check(!name.empty() && name.find(separator) == std::string::npos);
        joined += name + separator;
    }
    Check(joined == WithoutEmptyEntries(bytes, separator));

    // Items are refused exactly for a name that gives no output name, or
    // two names that give one (without regard to case).
    bool refusable = false;
    std::set<std::string> targets;
    for (const std::string& name : in.names) {
        std::string last = cuttool::LastComponent(name);
        std::string key = last;
        for (char& c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        refusable =
            refusable || last.empty() || last == "." || last == ".." || !targets.insert(key).second;
    }
    Check(itemsMade == !refusable);
    if (itemsMade) {
        Check(items.size() == in.names.size());
        for (size_t i = 0; i < items.size(); i++) {
            Check(items[i].source == in.names[i]);
            Check(items[i].target == dir + "/" + cuttool::LastComponent(in.names[i]));
        }
    } else {
        items.clear();
        for (const std::string& name : in.names)
            items.push_back({name, dir + "/" + cuttool::LastComponent(name)});
    }

    const std::string run = cuttool::RunId(std::time(nullptr), static_cast<long>(getpid()));
    size_t reported = 0;
    for (const cuttool::BatchItem& item : items) {
        if (reported++ == 64)
            break;
        cuttool::BatchOutcome outcome;
        outcome.message = "File Not Found";
        const std::string message = item.source + ": " + outcome.message;
        CheckReportLine(cuttool::ReportLine(item, outcome, message, -1, 0.5, run), item, message,
                        run);
    }
    return 0;
}
