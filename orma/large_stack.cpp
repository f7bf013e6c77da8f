#include "large_stack.h"

#include <exception>
#include <new>

#include <pthread.h>

namespace {

struct Job {
    const std::function<void()>* work;
    std::exception_ptr thrown;
};

void* runJob(void* argument) {
    Job& job = *static_cast<Job*>(argument);
    try {
        (*job.work)();
    } catch (...) {
        job.thrown = std::current_exception();
    }
    return nullptr;
}

}  // namespace

void runOnLargeStack(const std::function<void()>& work) {
    // POSIX threads on both platforms: glibc's, and on Windows the winpthreads of mingw-w64's
    // posix thread model, whose stack size becomes CreateThread's.
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) throw std::bad_alloc();
    Job job{&work, nullptr};
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, kLargeStackBytes) == 0 &&
                         pthread_create(&thread, &attributes, &runJob, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) throw std::bad_alloc();
    pthread_join(thread, nullptr);
    if (job.thrown) std::rethrow_exception(job.thrown);
}
