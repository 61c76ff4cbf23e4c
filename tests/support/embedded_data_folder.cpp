/*
 * Points TSQLConnection's data folder at a temporary directory for the object's lifetime and puts
 * the earlier folder back on destruction; Create makes empty .fdb databases inside it.
 */
#include "tests/support/embedded_data_folder.h"

#include "framework/embedded_database.h"
#include "framework/sql_connection.h"

namespace velkoran::testing {

EmbeddedDataFolder::EmbeddedDataFolder() : previous_(TSQLConnection::DataFolder()) {
    TSQLConnection::SetDataFolder(folder_.path());
}

EmbeddedDataFolder::~EmbeddedDataFolder() {
    TSQLConnection::SetDataFolder(previous_);
}

QString EmbeddedDataFolder::Create(const QString& name) const {
    const QString path = folder_.filePath(name + QStringLiteral(".fdb"));
    CreateEmbeddedDatabase(path);
    return path;
}

}  // namespace velkoran::testing
