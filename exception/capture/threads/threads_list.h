#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <cstdint>
#include <vector>

// The traced-threads list: every thread the program starts while the library is active,
// with what a report shows about it. The hooks write it under the write lock; the report
// reads it under the read lock or works on a snapshot copy.
namespace zivovaduv {

struct TZivovaDuvThreadRecord {
    pid_t ThreadID = 0;  // the kernel's id
    pthread_t Handle = 0;
    pid_t CallingThreadID = 0;     // the thread that created it, or last let it run
    void* ThreadObject = nullptr;  // the framework's thread object, for framework threads
    std::uintptr_t StackLow = 0;   // bounds of the thread's stack
    std::uintptr_t StackTop = 0;
    void* (*StartRoutine)(void*) = nullptr;
    void* StartParameter = nullptr;
    // The creating thread's call stack at the creation ("Calling Thread" of the report):
    // return addresses from the creating call outwards.
    std::vector<std::uintptr_t> CallingStack;
    bool FrameworkThread = false;
    // Cleared at every raise of the thread, set once its exception was processed.
    bool Reported = false;
};

class TZivovaDuvThreadsList {
  public:
    TZivovaDuvThreadsList();
    // A snapshot: a copy of Source's records taken under its read lock.
    explicit TZivovaDuvThreadsList(TZivovaDuvThreadsList& source);
    ~TZivovaDuvThreadsList();
    TZivovaDuvThreadsList& operator=(const TZivovaDuvThreadsList&) = delete;

    // Adds a record under the write lock.
    void Add(TZivovaDuvThreadRecord record);
    // Adds it unless its thread has a record already: the program's own hook may have seen
    // the start of a thread that another module reports too.
    void AddUntraced(TZivovaDuvThreadRecord record);
    // Searches from the last record down; -1 when absent. Call it under a lock.
    int IndexOfThreadID(pid_t threadID) const;
    int IndexOfHandle(pthread_t handle) const;
    int Count() const { return static_cast<int>(records_.size()); }
    const TZivovaDuvThreadRecord& GetItem(int index) const { return records_[index]; }

    void RemoveCurrentThread();
    // The thread Handle was let run by CallingThreadID, whose call stack CallingStack is: the
    // report shows it as that thread's calling thread.
    void SetCallingThread(pthread_t handle, pid_t callingThreadID,
                          std::vector<std::uintptr_t> callingStack);
    // In a child the process forked: only the forking thread lives on, under its new id, and
    // a lock another thread of the parent held is free.
    void KeepOnlyForkingThread(pid_t parentThreadID, pid_t childThreadID);
    // Drops the records of threads that no longer run.
    void PurgeDeadThreads();
    // The calling thread has a record and its exception was not reported yet.
    bool IsCurrentThreadTraced();
    void SetThreadReported(pid_t threadID, bool reported);

    void BeginRead();
    void EndRead();
    void BeginWrite();
    void EndWrite();

  private:
    std::vector<TZivovaDuvThreadRecord> records_;
    pthread_rwlock_t lock_;
};

// The live list of the process.
TZivovaDuvThreadsList& TracedThreads();

}  // namespace zivovaduv
