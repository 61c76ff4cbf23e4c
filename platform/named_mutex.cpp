#include "platform/named_mutex.h"

#include <fcntl.h>
#include <semaphore.h>

#include <cstdlib>

namespace velkoran {

namespace {

// The semaphore of this copy and its name; its value counts the copies running.
sem_t* semaphore = SEM_FAILED;
QByteArray semaphoreName;

// On Windows the mutex goes with the last handle, the last copy's end; a POSIX name stays in
// the machine's shared memory until it is removed, so the last copy to end removes it.
void ReleaseNamedMutex() {
    if (semaphore == SEM_FAILED)
        return;
    sem_trywait(semaphore);
    int running = 0;
    if (sem_getvalue(semaphore, &running) == 0 && running == 0)
        sem_unlink(semaphoreName.constData());
    sem_close(semaphore);
    semaphore = SEM_FAILED;
}

}  // namespace

void CreateNamedMutex(const QString& name) {
    if (semaphore != SEM_FAILED)
        return;
    semaphoreName = QByteArray("/") + name.toUtf8();
    semaphore = sem_open(semaphoreName.constData(), O_CREAT, 0644, 0);
    if (semaphore == SEM_FAILED)
        return;
    sem_post(semaphore);
    std::atexit(ReleaseNamedMutex);
    std::at_quick_exit(ReleaseNamedMutex);
}

}  // namespace velkoran
