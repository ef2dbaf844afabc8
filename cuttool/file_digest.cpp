// SHA-256 through nettle.
#include "file_digest.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "hostfiles.h"
#include "output_file.h"

namespace cuttool {

namespace {

// Computes the SHA-256 of a regular file as text. FileSha256 opens the file and hashes it in
// pieces of up to 1 MiB, so memory use does not grow with the file, and Hex writes each digest
// byte as two digits, high half first. Any failure gives an empty string.
std::string Hex(const uint8_t (&digest)[SHA256_DIGEST_SIZE]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : digest) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace

std::string FileSha256(const std::string& name) {
    std::string path;
    if (!HostPath(name, &path) || zplatform::InheritedDescriptorOf(path) >= 0)
        return "";
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; fstat then refuses it,
    // judging the very file that was opened.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return "";
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "";
    }
    sha256_ctx ctx;
    sha256_init(&ctx);
    std::vector<uint8_t> buffer(1 << 20);
    for (;;) {
        ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            return "";
        }
        if (got == 0)
            break;
        sha256_update(&ctx, static_cast<size_t>(got), buffer.data());
    }
    close(fd);
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    return Hex(digest);
}

}  // namespace cuttool
