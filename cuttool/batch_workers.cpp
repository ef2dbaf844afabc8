// The workers of a batch: each input processed, and the worker processes
// that take the inputs one at a time from a share in memory they all see
// and send each finished one to the parent as a record through a pipe.
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

#include "batch_run.h"
#include "file_digest.h"
#include "hostfiles.h"
#include "output_file.h"
#include "verify.h"

namespace cuttool {

namespace {

// The size of the regular file an output name resolves to, or -1 (also
// for standard output and the other descriptors written as they are open,
// which are never done before they are written).
long long FileSize(const std::string& name) {
    return RegularFileSize(OutputName(name));
}

// Reads a converted output back and compares it with its source: a
// mismatch fails the input, and the output goes, so that nothing that
// differs from its source stays under the name (nor counts as done for
// --skip-existing).
void VerifyConverted(const BatchItem& item, const BatchSettings& settings, BatchOutcome* outcome) {
    Verification v = VerifyOutput(item.source, item.target, settings.verifyMode);
    if (v.matches) {
        outcome->verified = BatchOutcome::kVerified;
        return;
    }
    outcome->status = BatchOutcome::kFailed;
    outcome->verified = BatchOutcome::kVerifyFailed;
    outcome->targetAtFault = !v.sourceAtFault;
    outcome->message = "verification failed: " + v.problem;
    std::string path;
    if (FileSize(item.target) >= 0 && HostPath(OutputName(item.target), &path))
        unlink(path.c_str());
}

}  // namespace

Finished Process(const std::vector<BatchItem>& items, size_t index, const BatchSettings& settings,
                 const BatchConvert& convert) {
    auto start = std::chrono::steady_clock::now();
    Finished f;
    f.index = index;
    const BatchItem& item = items[index];
    f.bytes = settings.skipExisting ? FileSize(item.target) : -1;
    if (f.bytes >= 0) {
        f.outcome.status = BatchOutcome::kSkipped;
        f.outcome.message = "the output exists";
    } else {
        f.outcome = convert(item);
        if (f.outcome.status == BatchOutcome::kConverted && settings.verify)
            VerifyConverted(item, settings, &f.outcome);
        if (f.outcome.status == BatchOutcome::kConverted)
            f.bytes = FileSize(item.target);
        if (!settings.report.empty()) {
            f.outcome.sourceSha256 = FileSha256(InputName(item.source));
            if (f.outcome.status == BatchOutcome::kConverted && f.bytes >= 0)
                f.outcome.targetSha256 = FileSha256(OutputName(item.target));
        }
    }
    f.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return f;
}

void ConvertInProcess(const std::vector<BatchItem>& items, const std::vector<size_t>& chosen,
                      const BatchSettings& settings, const BatchConvert& convert,
                      const TakeFinished& take) {
    for (size_t index : chosen)
        take(Process(items, index, settings, convert));
}

namespace {

// A finished input through the pipe: a fixed head, then the message; one
// write of at most PIPE_BUF bytes, so the records of several workers never
// mix.
struct RecordHead {
    uint64_t index;
    int64_t width;
    int64_t height;
    int64_t bytes;
    double milliseconds;
    uint32_t messageSize;
    uint8_t status;
    uint8_t targetAtFault;
    uint8_t verified;
    char sourceSha256[64];  // the digests in hexadecimal, all 0 where none
    char targetSha256[64];
};
constexpr size_t kMessageRoom = PIPE_BUF - sizeof(RecordHead);

bool SendRecord(int fd, const Finished& f) {
    RecordHead head{};
    head.index = f.index;
    head.width = f.outcome.width;
    head.height = f.outcome.height;
    head.bytes = f.bytes;
    head.milliseconds = f.milliseconds;
    head.messageSize = static_cast<uint32_t>(std::min(f.outcome.message.size(), kMessageRoom));
    head.status = f.outcome.status;
    head.targetAtFault = f.outcome.targetAtFault ? 1 : 0;
    head.verified = f.outcome.verified;
    f.outcome.sourceSha256.copy(head.sourceSha256, sizeof head.sourceSha256);
    f.outcome.targetSha256.copy(head.targetSha256, sizeof head.targetSha256);
    char record[PIPE_BUF];
    std::memcpy(record, &head, sizeof head);
    std::memcpy(record + sizeof head, f.outcome.message.data(), head.messageSize);
    return WriteAll(fd, record, sizeof head + head.messageSize);
}

// What the parent and its workers share: the position in the chosen
// inputs of the next one to take, and whether to take any more.
struct WorkShare {
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
};

// The signal that stopped the batch of workers (0 while none has), and the
// share it stops.
volatile sig_atomic_t stopSignal = 0;
WorkShare* stoppedShare = nullptr;

void StopHandingOut(int signal) {
    if (stopSignal == 0)
        stopSignal = signal;
    if (stoppedShare != nullptr)
        stoppedShare->stop.store(true);
}

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

bool ConvertInWorkers(const std::vector<BatchItem>& items, const std::vector<size_t>& chosen,
                      const BatchSettings& settings, const BatchConvert& convert, size_t workers,
                      const TakeFinished& take, int* stoppedBy) {
    void* shared =
        mmap(nullptr, sizeof(WorkShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int fds[2];
    if (shared == MAP_FAILED)
        return false;
    if (pipe(fds) != 0) {
        munmap(shared, sizeof(WorkShare));
        return false;
    }
    auto* share = new (shared) WorkShare();

    // The stops wait while the workers are made: each worker starts with
    // the handlers the process had, the parent with its own.
    sigset_t stops, unblocked;
    sigemptyset(&stops);
    for (int sig : kStops)
        sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &unblocked);
    struct sigaction previous[std::size(kStops)];
    bool installed[std::size(kStops)] = {};
    stopSignal = 0;
    stoppedShare = share;
    for (size_t k = 0; k < std::size(kStops); k++) {
        sigaction(kStops[k], nullptr, &previous[k]);
        if (previous[k].sa_handler == SIG_IGN)
            continue;  // the caller asked for this signal to be ignored
        struct sigaction action {};
        action.sa_handler = StopHandingOut;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(kStops[k], &action, nullptr);
        installed[k] = true;
    }
    auto restoreHandlers = [&] {
        for (size_t k = 0; k < std::size(kStops); k++) {
            if (installed[k])
                sigaction(kStops[k], &previous[k], nullptr);
        }
    };

    FlushStandardOutput();
    std::fflush(stderr);
    pid_t parent = getpid();
    std::vector<pid_t> children;
    for (size_t w = 0; w < workers; w++) {
        pid_t pid = fork();
        if (pid == 0) {
            restoreHandlers();
            // A parent stopped alone stops its workers too.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            close(fds[0]);
            // A stop (SIGINT, SIGTERM, SIGHUP) ends a worker between two
            // files, once the one it took is written whole and reported:
            // then no temporary file of it exists, however the signal fell
            // between creating one and the name's registration for removal.
            // A stop of the parent alone ends it there too.
            for (;;) {
                sigprocmask(SIG_BLOCK, &stops, nullptr);
                size_t i = share->stop.load() ? chosen.size() : share->next.fetch_add(1);
                bool sent = i < chosen.size() &&
                            SendRecord(fds[1], Process(items, chosen[i], settings, convert));
                sigprocmask(SIG_SETMASK, &unblocked, nullptr);
                if (!sent)
                    break;
            }
            close(fds[1]);
            _exit(0);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    close(fds[1]);
    if (children.empty()) {
        restoreHandlers();
        stoppedShare = nullptr;
        close(fds[0]);
        munmap(shared, sizeof(WorkShare));
        return false;
    }

    // Every record, until the last worker has ended, stopped or not.
    std::vector<bool> reported(items.size(), false);
    std::string pending;
    char buffer[16384];
    for (;;) {
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
        size_t used = 0;
        while (pending.size() - used >= sizeof(RecordHead)) {
            RecordHead head;
            std::memcpy(&head, pending.data() + used, sizeof head);
            if (pending.size() - used < sizeof head + head.messageSize)
                break;
            Finished f;
            f.index = head.index;
            f.outcome.status = static_cast<BatchOutcome::Status>(head.status);
            f.outcome.targetAtFault = head.targetAtFault != 0;
            f.outcome.verified = static_cast<BatchOutcome::Verified>(head.verified);
            f.outcome.sourceSha256.assign(head.sourceSha256,
                                          strnlen(head.sourceSha256, sizeof head.sourceSha256));
            f.outcome.targetSha256.assign(head.targetSha256,
                                          strnlen(head.targetSha256, sizeof head.targetSha256));
            f.outcome.message.assign(pending.data() + used + sizeof head, head.messageSize);
            f.outcome.width = static_cast<long>(head.width);
            f.outcome.height = static_cast<long>(head.height);
            f.bytes = head.bytes;
            f.milliseconds = head.milliseconds;
            used += sizeof head + head.messageSize;
            if (f.index < items.size() && !reported[f.index]) {
                reported[f.index] = true;
                take(f);
            }
        }
        pending.erase(0, used);
    }
    close(fds[0]);
    for (pid_t pid : children) {
        int childStatus;
        while (waitpid(pid, &childStatus, 0) < 0 && errno == EINTR) {
        }
    }
    restoreHandlers();
    stoppedShare = nullptr;
    *stoppedBy = stopSignal;
    const size_t handedOut = std::min(share->next.load(), chosen.size());
    munmap(shared, sizeof(WorkShare));

    // A worker that died took its file with it; after a stop, what was
    // never handed out is left for a rerun.
    for (size_t k = 0; k < chosen.size(); k++) {
        if (reported[chosen[k]] || (*stoppedBy != 0 && k >= handedOut))
            continue;
        Finished f;
        f.index = chosen[k];
        f.outcome.message = "the conversion stopped";
        take(f);
    }
    return true;
}

}  // namespace cuttool
