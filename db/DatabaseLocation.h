#pragma once

#include "db/SourcesDatabase.h"

#include <QList>
#include <QString>
#include <utility>

namespace tarnwick {

// What a postgresql:// URI names.
struct PostgresSettings {
    QString Host; // a host name or address, or a Unix socket folder (starting with '/')
    int Port = -1;
    QString User;
    QString Password;
    QString DatabaseName;
    // Other query parameters (sslmode, connect_timeout, ...), handed to libpq as they are.
    QList<std::pair<QString, QString>> Options;

    // The URI for messages: everything but the password.
    QString Describe() const;
};

bool IsPostgresUri(QStringView text);

// Parses postgresql://user:password@host:port/dbname?param=value&... (also postgres://).
// Throws Error.
PostgresSettings ParsePostgresUri(QStringView uri);

// Where a database lives, as worked out from the path the user gave.
struct DatabaseLocation {
    DatabaseEngine Engine = DatabaseEngine::SQLite;
    QString Path;       // as given
    QString SqliteFile; // for SQLite
    PostgresSettings Postgres;

    // The database for messages: the file, or the URI without its password.
    QString Describe() const;
};

enum class NewSqliteFile { Refused, Allowed };

// Works out what `path` names: a SQLite file, a postgresql:// URI, or a connection file whose
// first non-blank line is such a URI. A missing or empty file is a new SQLite database when
// `newFile` allows it. Throws Error for anything else.
DatabaseLocation LocateDatabase(const QString& path,
                                NewSqliteFile newFile = NewSqliteFile::Refused);

} // namespace tarnwick
