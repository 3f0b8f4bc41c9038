/*
 * Runs a job's queued tasks across its workers. Each worker takes the next task index from a
 * shared atomic counter, each task's exception goes into that task's own slot, and only the first
 * hook exception is kept, under a mutex. After the threads are joined, one stored exception is
 * thrown again.
 */
#include "host/put/put_spmd_job.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "host/msg/msg.h"

PUT_SPMD_JOB_VOID_PTR* PUT_SPMD_JOB_VOID_PTR::create_job(WORKER_FN fn, int num_workers, bool threaded,
                                                         WORKER_HOOK_FN start_hook, WORKER_HOOK_FN end_hook) {
    if (fn == nullptr) MSG_INTERNAL_ERROR::report("fn != NULL", "PUT", __FILE__, __LINE__);
    return new PUT_SPMD_JOB_VOID_PTR(fn, num_workers, threaded, start_hook, end_hook);
}

PUT_SPMD_JOB_VOID_PTR::PUT_SPMD_JOB_VOID_PTR(std::function<void(void*)> fn, int num_workers, bool threaded,
                                             WORKER_HOOK_FN start_hook, WORKER_HOOK_FN end_hook)
    : m_fn(std::move(fn)),
      m_num_workers(num_workers),
      m_threaded(threaded),
      m_start_hook(start_hook),
      m_end_hook(end_hook) {
    if (num_workers < 1) MSG_INTERNAL_ERROR::report("num_workers >= 1", "PUT", __FILE__, __LINE__);
}

void PUT_SPMD_JOB_VOID_PTR::add_task(void* task) { m_tasks.push_back(task); }

void PUT_SPMD_JOB_VOID_PTR::run_and_wait() {
    std::vector<void*, MEM_STL_ALLOCATOR<void*>> tasks;
    // Swapping empties m_tasks before any work starts, so a later run sees only tasks added after
    // this point.
    tasks.swap(m_tasks);

    std::atomic<size_t> next_task{0};
    // One slot per task, written only by the worker that took the task.
    std::vector<std::exception_ptr, MEM_STL_ALLOCATOR<std::exception_ptr>> task_errors(tasks.size());
    std::mutex hook_error_mutex;
    std::exception_ptr hook_error;

    auto run_hook = [&](WORKER_HOOK_FN hook, int worker) {
        if (hook == nullptr) return;
        try {
            hook(worker);
        } catch (...) {
            std::lock_guard<std::mutex> lock(hook_error_mutex);
            if (!hook_error) hook_error = std::current_exception();
        }
    };
    auto work = [&](int worker) {
        run_hook(m_start_hook, worker);
        // Each increment hands out a distinct index. With 3 tasks and 2 workers, indices 0 to 2 go
        // to whichever worker asks first, and each worker stops on the first index it gets that is
        // 3 or more.
        for (size_t i = next_task++; i < tasks.size(); i = next_task++) {
            try {
                m_fn(tasks[i]);
            } catch (...) {
                task_errors[i] = std::current_exception();
            }
        }
        run_hook(m_end_hook, worker);
    };

    std::vector<std::thread> threads;
    int worker = 0;
    if (m_threaded) {
        threads.reserve(static_cast<size_t>(m_num_workers));
        try {
            // If a thread cannot be created, `worker` stays at the first worker without a thread.
            for (; worker < m_num_workers; ++worker) threads.emplace_back(work, worker);
        } catch (const std::system_error&) {
            // Workers that could not get a thread of their own run here instead.
        }
    }
    // Workers left without a thread, or all of them when the job is not threaded, run one after
    // another on the calling thread before the join.
    for (; worker < m_num_workers; ++worker) work(worker);
    for (std::thread& thread : threads) thread.join();

    // Scanning the slots in task order rethrows the earliest failing task's exception, and any
    // task error takes precedence over a hook error.
    for (const std::exception_ptr& error : task_errors) {
        if (error) std::rethrow_exception(error);
    }
    if (hook_error) std::rethrow_exception(hook_error);
}
