// Worker threads started with every signal blocked.
#include "worker_threads.h"

#include <pthread.h>
#include <signal.h>

#include <exception>

namespace cuttool {

// Blocks signals in the calling thread just while the workers are created, because each new thread
// inherits its creator's mask.
void StartWorkerThreads(int count, const std::function<void()>& body,
                        std::vector<std::thread>* threads) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    for (int i = 0; i < count; i++) {
        try {
            threads->emplace_back(body);
        } catch (const std::exception&) {
            // Threads already started stay in *threads, and the caller's mask is still restored
            // below.
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace cuttool
