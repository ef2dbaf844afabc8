// A named pipe with a partner at its other end, for the tests of what a
// program does with a name that is a pipe: a program that opened it, to
// read or to write, is not left waiting forever, so a test that fails
// ends. All in this header (target ztestscratch).
#ifndef ZENDRY_TESTS_SUPPORT_FIFO_H
#define ZENDRY_TESTS_SUPPORT_FIFO_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace ztest {

// Makes a named pipe at path; a thread stands at its other end and moves
// what the program moves: when the program is to read the pipe, a writer
// that comes whenever the program opens it and sends nothing; when it is
// to write, a reader there from the start that reads and counts every
// byte. The partner never waits in a call, so the destructor ends it
// whether or not the program ever opened the pipe.
class FifoPartner {
  public:
    enum Program { Reads, Writes };

    FifoPartner(std::string path, Program program) : path_(std::move(path)), program_(program) {
        made_ = mkfifo(path_.c_str(), 0666) == 0;
        if (made_)
            thread_ = std::thread([this] { Serve(); });
    }
    ~FifoPartner() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    FifoPartner(const FifoPartner&) = delete;
    FifoPartner& operator=(const FifoPartner&) = delete;

    bool made() const { return made_; }
    // The bytes the program wrote into the pipe.
    long BytesWritten() const { return written_; }

  private:
    void Serve() {
        if (program_ == Reads) {
            // A writer can open without waiting only while there is a
            // reader; each open the program makes meets one that sends
            // nothing.
            while (!stop_) {
                int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
                usleep(1000);
            }
            return;
        }
        int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        char buffer[4096];
        while (!stop_) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0)
                written_ += got;
            else
                usleep(1000);
        }
        close(fd);
    }

    std::string path_;
    Program program_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<long> written_{0};
    std::thread thread_;
};

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_FIFO_H
