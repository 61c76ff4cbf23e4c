#include "platform/named_mutex.h"

#include <fcntl.h>
#include <semaphore.h>

namespace velkoran {

void CreateNamedMutex(const QString& name) {
    const QByteArray semaphoreName = QByteArray("/") + name.toUtf8();
    // The handle stays open until the process ends, as the mutex does on Windows.
    sem_open(semaphoreName.constData(), O_CREAT, 0644, 1);
}

}  // namespace velkoran
