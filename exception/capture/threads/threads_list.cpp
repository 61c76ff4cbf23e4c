/*
 * Keeps the traced-thread records in a vector guarded by a pthread read-write lock. Mutators hold
 * the write lock and queries the read lock, through small RAII guards. Begin and End also mark the
 * thread as being in a locked section. Lookups search from the newest record down and take no lock
 * themselves, so their callers must hold one.
 */
#include "exception/capture/threads/threads_list.h"

#include <algorithm>

#include "exception/base/utils/system_tests.h"
#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/threads/locked_section.h"

namespace zivovaduv {

namespace {

// Scoped read lock: BeginRead on construction, EndRead on destruction.
class TReadLock {
  public:
    explicit TReadLock(TZivovaDuvThreadsList& list) : list_(list) { list_.BeginRead(); }
    ~TReadLock() { list_.EndRead(); }

  private:
    TZivovaDuvThreadsList& list_;
};

// Scoped write lock: BeginWrite on construction, EndWrite on destruction.
class TWriteLock {
  public:
    explicit TWriteLock(TZivovaDuvThreadsList& list) : list_(list) { list_.BeginWrite(); }
    ~TWriteLock() { list_.EndWrite(); }

  private:
    TZivovaDuvThreadsList& list_;
};

template <typename Matches>
int LastIndexWhere(const std::vector<TZivovaDuvThreadRecord>& records, Matches matches) {
    // Walks from the last record down, so the highest matching index wins; an empty vector gives
    // -1.
    for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i) {
        if (matches(records[i])) {
            return i;
        }
    }
    return -1;
}

}  // namespace

TZivovaDuvThreadsList::TZivovaDuvThreadsList() {
    pthread_rwlock_init(&lock_, nullptr);
}

// The new list gets its own lock, and the records are copied while the source's read lock is held.
TZivovaDuvThreadsList::TZivovaDuvThreadsList(TZivovaDuvThreadsList& source) {
    pthread_rwlock_init(&lock_, nullptr);
    TReadLock guard(source);
    records_ = source.records_;
}

TZivovaDuvThreadsList::~TZivovaDuvThreadsList() {
    pthread_rwlock_destroy(&lock_);
}

void TZivovaDuvThreadsList::Add(TZivovaDuvThreadRecord record) {
    TWriteLock guard(*this);
    records_.push_back(std::move(record));
}

void TZivovaDuvThreadsList::AddUntraced(TZivovaDuvThreadRecord record) {
    TWriteLock guard(*this);
    // The check and the insertion happen under one write lock, so two callers cannot both add the
    // same thread.
    if (IndexOfThreadID(record.ThreadID) < 0) {
        records_.push_back(std::move(record));
    }
}

int TZivovaDuvThreadsList::IndexOfThreadID(pid_t threadID) const {
    return LastIndexWhere(records_, [&](const auto& r) { return r.ThreadID == threadID; });
}

int TZivovaDuvThreadsList::IndexOfHandle(pthread_t handle) const {
    return LastIndexWhere(records_,
                          [&](const auto& r) { return pthread_equal(r.Handle, handle) != 0; });
}

void TZivovaDuvThreadsList::RemoveCurrentThread() {
    TWriteLock guard(*this);
    // Only the newest record with the calling thread's id is removed.
    const int index = IndexOfThreadID(CurrentThreadID());
    if (index >= 0) {
        records_.erase(records_.begin() + index);
    }
}

void TZivovaDuvThreadsList::SetCallingThread(pthread_t handle, pid_t callingThreadID,
                                             std::vector<std::uintptr_t> callingStack) {
    TWriteLock guard(*this);
    const int index = IndexOfHandle(handle);
    if (index >= 0) {
        records_[index].CallingThreadID = callingThreadID;
        records_[index].CallingStack = std::move(callingStack);
    }
}

void TZivovaDuvThreadsList::KeepOnlyForkingThread(pid_t parentThreadID, pid_t childThreadID) {
    // In the child, the lock is initialised again instead of being taken, since a holder from the
    // parent no longer exists. The records are then filtered without any lock.
    pthread_rwlock_init(&lock_, nullptr);
    std::erase_if(records_, [&](const auto& r) { return r.ThreadID != parentThreadID; });
    for (TZivovaDuvThreadRecord& record : records_) {
        // The surviving records take the child's id and handle, so later lookups by the current
        // thread find them.
        record.ThreadID = childThreadID;
        record.Handle = pthread_self();
    }
}

void TZivovaDuvThreadsList::PurgeDeadThreads() {
    TWriteLock guard(*this);
    // Drops every record whose thread IsThreadAlive reports as gone.
    std::erase_if(records_, [](const auto& r) { return !IsThreadAlive(r.ThreadID); });
}

bool TZivovaDuvThreadsList::IsCurrentThreadTraced() {
    TReadLock guard(*this);
    const int index = IndexOfThreadID(CurrentThreadID());
    // False when the thread has no record or its exception was already reported.
    return index >= 0 && !records_[index].Reported;
}

void TZivovaDuvThreadsList::SetThreadReported(pid_t threadID, bool reported) {
    TWriteLock guard(*this);
    const int index = IndexOfThreadID(threadID);
    if (index >= 0) {
        records_[index].Reported = reported;
    }
}

void TZivovaDuvThreadsList::BeginRead() {
    // The thread is marked before it can block on the lock, and stays marked until after the lock
    // is released in the matching End call.
    EnterLockedSection();
    pthread_rwlock_rdlock(&lock_);
}

void TZivovaDuvThreadsList::EndRead() {
    pthread_rwlock_unlock(&lock_);
    LeaveLockedSection();
}

void TZivovaDuvThreadsList::BeginWrite() {
    EnterLockedSection();
    pthread_rwlock_wrlock(&lock_);
}

void TZivovaDuvThreadsList::EndWrite() {
    pthread_rwlock_unlock(&lock_);
    LeaveLockedSection();
}

TZivovaDuvThreadsList& TracedThreads() {
    // Never destroyed: threads still running at exit remove themselves from it.
    static auto* list = new TZivovaDuvThreadsList;
    return *list;
}

}  // namespace zivovaduv
