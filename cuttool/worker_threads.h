// Worker threads that take no signals, for the writers that compress bands
// of rows on several threads: a signal (an interrupt, a stop) reaches the
// thread that started them, as it did before they ran.
#ifndef ZENDRY_CUTTOOL_WORKER_THREADS_H
#define ZENDRY_CUTTOOL_WORKER_THREADS_H

#include <functional>
#include <thread>
#include <vector>

namespace cuttool {

// Starts up to count threads, each running body, into *threads; fewer when
// the system has no room for more (the writers make the same file on any
// number).
void StartWorkerThreads(int count, const std::function<void()>& body,
                        std::vector<std::thread>* threads);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_WORKER_THREADS_H
