// The parallel job: real worker threads, every task run once, messages posted from
// workers, and a task's internal error raised again on the calling thread after every
// worker has been joined.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/msg/msg.h"
#include "host/put/put_spmd_job.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// Per-task state. runs is atomic because a worker writes it and the calling thread reads it;
// raise, when not null, is the condition the task reports.
struct JOB_TASK {
    int index = 0;
    std::atomic<int> runs{0};
    std::thread::id thread;
    const char* raise = nullptr;
};

// Filled by the hooks, which run on the workers.
std::atomic<int> s_started_workers{0};
std::atomic<int> s_ended_workers{0};

// The hooks ignore the worker index they are given and only count calls.
void count_start(int) { ++s_started_workers; }
void count_end(int) { ++s_ended_workers; }

void run_task(JOB_TASK* task) {
    ++task->runs;
    task->thread = std::this_thread::get_id();
    MSG_W* warning = new MSG_W;
    // 990000 plus the task index lets tests tell which task posted each warning.
    warning->set_number(990000 + static_cast<unsigned>(task->index));
    warning->fill_args("task %1!d!/WPUT_TEST", task->index);
    warning->post();
    // report throws, so a raising task stops here on its worker, after its warning has already
    // been posted.
    if (task->raise) MSG_INTERNAL_ERROR::report(task->raise, "PUT", __FILE__, __LINE__);
}

std::unique_ptr<PUT_SPMD_JOB_VOID_PTR> make_job(std::vector<JOB_TASK>& tasks, bool threaded) {
    std::unique_ptr<PUT_SPMD_JOB_VOID_PTR> job(
        PUT_SPMD_JOB_VOID_PTR::create_job(run_task, 4, threaded, count_start, count_end));
    for (size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].index = static_cast<int>(i);
        // The job keeps raw pointers, so tasks must not be resized or destroyed while the job can
        // still run.
        job->add_task(&tasks[i]);
    }
    return job;
}

}  // namespace

TEST(PutSpmdJob, FourWorkersRunConcurrentlyOnTheirOwnThreads) {
    FTK_TEST_CAPTURE capture;
    s_started_workers = 0;
    s_ended_workers = 0;
    // Each task waits until four tasks have started: only four concurrent workers get past.
    struct MEETING {
        std::mutex mutex;
        std::condition_variable arrived;
        int count = 0;
    };
    static MEETING s_meeting;
    static std::atomic<int> s_met{0};
    std::vector<int> tasks(4);
    std::unique_ptr<PUT_SPMD_JOB_VOID_PTR> job(PUT_SPMD_JOB_VOID_PTR::create_job(
        +[](int*) {
            std::unique_lock<std::mutex> lock(s_meeting.mutex);
            ++s_meeting.count;
            s_meeting.arrived.notify_all();
            // The ten-second bound makes a job with fewer than four concurrent workers fail on
            // s_met instead of hanging; s_met counts only tasks that saw all four arrive.
            if (s_meeting.arrived.wait_for(lock, std::chrono::seconds(10), [] { return s_meeting.count >= 4; })) ++s_met;
        },
        4, true, count_start, count_end));
    for (int& task : tasks) job->add_task(&task);
    job->run_and_wait();
    EXPECT_EQ(s_met, 4);
    EXPECT_EQ(s_started_workers, 4);
    EXPECT_EQ(s_ended_workers, 4);
}

TEST(PutSpmdJob, RunsEveryTaskOnceAndPostsFromTheWorkers) {
    FTK_TEST_CAPTURE capture;
    std::vector<JOB_TASK> tasks(40);
    std::unique_ptr<PUT_SPMD_JOB_VOID_PTR> job = make_job(tasks, true);
    EXPECT_EQ(job->get_num_workers(), 4);
    EXPECT_EQ(job->get_num_tasks(), 40u);
    job->run_and_wait();

    std::set<unsigned> numbers;
    for (const MSG_RECORD& record : capture.records()) numbers.insert(record.number);
    EXPECT_EQ(numbers.size(), 40u);
    for (const JOB_TASK& task : tasks) {
        EXPECT_EQ(task.runs, 1);
        EXPECT_NE(task.thread, std::this_thread::get_id());
    }
    // The tasks are spent.
    EXPECT_EQ(job->get_num_tasks(), 0u);
    // With no tasks left, a second run does nothing, so runs stays 1.
    job->run_and_wait();
    EXPECT_EQ(tasks[0].runs, 1);
}

TEST(PutSpmdJob, AnInternalErrorOnAWorkerReachesTheCallerAfterEveryTaskRan) {
    FTK_TEST_CAPTURE capture;
    s_ended_workers = 0;
    std::vector<JOB_TASK> tasks(12);
    tasks[7].raise = "second broken task";
    tasks[3].raise = "first broken task";
    std::unique_ptr<PUT_SPMD_JOB_VOID_PTR> job = make_job(tasks, true);

    // Both errors are recorded where they were raised, in whichever order the workers
    // came to them; the caller gets the one of the earlier task.
    try {
        job->run_and_wait();
        ADD_FAILURE() << "nothing was raised";
    } catch (const HOST_INTERNAL_ERROR& error) {
        EXPECT_EQ(error.condition(), "first broken task");
        EXPECT_EQ(error.area(), "PUT");
    }
    // All four end hooks ran before the rethrow, so every worker finished even though tasks threw.
    EXPECT_EQ(s_ended_workers, 4);
    for (const JOB_TASK& task : tasks) EXPECT_EQ(task.runs, 1);
    std::set<std::string> recorded;
    for (const MSG_INTERNAL_ERROR_RECORD& report : MSG_INTERNAL_ERROR::reports()) recorded.insert(report.condition);
    EXPECT_EQ(recorded, (std::set<std::string>{"first broken task", "second broken task"}));
    // Every task posted its warning before reporting, so all 12 are recorded.
    EXPECT_EQ(capture.records().size(), 12u);
}

TEST(PutSpmdJob, UnthreadedRunsOnTheCallingThreadInOrder) {
    FTK_TEST_CAPTURE capture;
    std::vector<JOB_TASK> tasks(5);
    tasks[1].raise = "broken";
    std::unique_ptr<PUT_SPMD_JOB_VOID_PTR> job = make_job(tasks, false);
    // Unthreaded, the error still reaches the caller, yet the numbers below show that tasks 2 to 4
    // also ran, in order, after task 1 raised.
    FTK_EXPECT_INTERNAL_ERROR(job->run_and_wait(), "broken");
    std::vector<unsigned> numbers;
    for (const MSG_RECORD& record : capture.records()) numbers.push_back(record.number);
    EXPECT_EQ(numbers, (std::vector<unsigned>{990000, 990001, 990002, 990003, 990004}));
    for (const JOB_TASK& task : tasks) EXPECT_EQ(task.thread, std::this_thread::get_id());
}

TEST(PutSpmdJob, NeedsAWorker) {
    FTK_TEST_CAPTURE capture;
    FTK_EXPECT_INTERNAL_ERROR(
        delete PUT_SPMD_JOB_VOID_PTR::create_job(run_task, 0, true, nullptr, nullptr), "num_workers >= 1");
}
