#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velkoran::testing {

// A temporary data folder for embedded databases. While it lives, every TSQLConnection whose
// "DataBase" text has an empty server address opens <folder>/<name>.fdb.
//
//   EmbeddedDataFolder folder;
//   folder.Create("dados");   // empty WIN1252 database behind ":C:\velkoran\dados\velkoran.bd"
class EmbeddedDataFolder {
  public:
    EmbeddedDataFolder();
    ~EmbeddedDataFolder();
    EmbeddedDataFolder(const EmbeddedDataFolder&) = delete;
    EmbeddedDataFolder& operator=(const EmbeddedDataFolder&) = delete;

    // Creates the empty database <name>.fdb and returns its path.
    QString Create(const QString& name) const;
    QString Path() const { return folder_.path(); }

  private:
    QTemporaryDir folder_;
    QString previous_;
};

}  // namespace velkoran::testing
