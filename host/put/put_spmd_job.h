// A parallel job: one worker function applied to a list of tasks by a fixed number of
// worker threads. Tasks are handed out in the order they were added; which worker runs
// which task, and when, is the job's choice.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

#include "host/mem/mem.h"

class PUT_SPMD_JOB_VOID_PTR {
public:
    MEM_CLASS_NEW_DELETE(PUT_SPMD_JOB_VOID_PTR)

    using WORKER_FN = void (*)(void* task);
    // Runs on a worker's own thread, with the worker's number, before its first task
    // (start) or after its last (end).
    using WORKER_HOOK_FN = void (*)(int worker);

    // `threaded` false runs the workers one after the other on the calling thread, for
    // debugging; the result is the same. Hooks may be null.
    static PUT_SPMD_JOB_VOID_PTR* create_job(WORKER_FN fn, int num_workers, bool threaded,
                                             WORKER_HOOK_FN start_hook, WORKER_HOOK_FN end_hook);
    // The same for a worker function that takes its own task type.
    template <class TASK>
    static PUT_SPMD_JOB_VOID_PTR* create_job(void (*fn)(TASK*), int num_workers, bool threaded,
                                             WORKER_HOOK_FN start_hook, WORKER_HOOK_FN end_hook) {
        return new PUT_SPMD_JOB_VOID_PTR([fn](void* task) { fn(static_cast<TASK*>(task)); }, num_workers, threaded,
                                         start_hook, end_hook);
    }

    ~PUT_SPMD_JOB_VOID_PTR() = default;
    PUT_SPMD_JOB_VOID_PTR(const PUT_SPMD_JOB_VOID_PTR&) = delete;
    PUT_SPMD_JOB_VOID_PTR& operator=(const PUT_SPMD_JOB_VOID_PTR&) = delete;

    // The task must stay valid until run_and_wait returns.
    void add_task(void* task);
    // Runs every task added and returns once every worker has finished. A task that
    // throws (an internal error, say) is stopped there and the worker goes on with the
    // next task; after all workers are joined, the exception of the earliest failing
    // task, in the order of adding, is thrown again on the calling thread. The tasks
    // are spent afterwards: a second run runs only tasks added since.
    void run_and_wait();

    int get_num_workers() const { return m_num_workers; }
    size_t get_num_tasks() const { return m_tasks.size(); }

private:
    PUT_SPMD_JOB_VOID_PTR(std::function<void(void*)> fn, int num_workers, bool threaded, WORKER_HOOK_FN start_hook,
                          WORKER_HOOK_FN end_hook);

    std::function<void(void*)> m_fn;
    int m_num_workers;
    bool m_threaded;
    WORKER_HOOK_FN m_start_hook;
    WORKER_HOOK_FN m_end_hook;
    std::vector<void*, MEM_STL_ALLOCATOR<void*>> m_tasks;
};
