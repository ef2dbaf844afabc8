// What the fuzz bodies share: the target table, the check, the scratch
// directory and the platform's start.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "fuzz.h"
#include "platform.h"

namespace zfuzz {

const Target* FindTarget(const std::string& name) {
    for (const Target* t = kTargets; t->name != nullptr; ++t)
        if (name == t->name)
            return t;
    return nullptr;
}

// Unlike assert, this also works in builds that define NDEBUG.
void Check(bool condition) {
    if (!condition)
        std::abort();
}

const std::string& ScratchDirectory() {
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base =
            access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
        std::string pattern = (base / "zfuzz-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so pattern holds the real directory
        // from here on.
        Check(mkdtemp(pattern.data()) != nullptr);
        // The exit handler captures nothing and needs a static copy. Made before the handler is
        // registered, the copy is destroyed only after the handler has run.
        static std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return dir;
}

// A second call with the same name replaces the earlier contents.
std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
    std::string path = ScratchDirectory() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr);
    if (size > 0)
        Check(std::fwrite(data, 1, size, f) == size);
    // Buffered bytes may reach the file only here, so a failed write can first show in this
    // result.
    Check(std::fclose(f) == 0);
    return path;
}

bool DeclaresLargeImage(const uint8_t* data, size_t size, const char* format) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format != nullptr ? QByteArray(format) : QByteArray());
    QSize declared = reader.size();
    // Bytes whose size cannot be read count as not large and go on to the body.
    return declared.isValid() && IsLargeImage(declared);
}

bool IsLargeImage(const QSize& size) {
    // Widened before multiplying, since 65536 by 65536 overflows an int. Exactly 1024 by 1024 is
    // still not large.
    return (long long)size.width() * size.height() > (1LL << 20);
}

namespace {

void Start(zplatform::HostMode mode) {
    // The first call settles the mode for the whole process; a later call for the other mode
    // starts nothing and aborts at the check below.
    static const bool started = [mode] {
        static char program[] = "fuzz";
        static char* argv[] = {program, nullptr};
        if (mode == zplatform::HostMode::Windowed)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return zplatform::Start(1, argv, mode);
    }();
    Check(started && zplatform::Mode() == mode);
}

}  // namespace

void StartPlatform() {
    Start(zplatform::HostMode::Console);
}

void StartWindowedPlatform() {
    Start(zplatform::HostMode::Windowed);
}

Silenced::Silenced(int fd) : fd_(fd), saved_(dup(fd)) {
    // Text buffered earlier is flushed while fd still leads to the real stream.
    std::fflush(nullptr);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, fd_);
        close(null);
    }
}

Silenced::~Silenced() {
    // Flushed before fd is restored, so text buffered during the silence is dropped too.
    std::fflush(nullptr);
    if (saved_ >= 0) {
        dup2(saved_, fd_);
        close(saved_);
    }
}

}  // namespace zfuzz
