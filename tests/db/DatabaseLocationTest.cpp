#include "db/DatabaseLocation.h"
#include "db/SqlitePreparedStatement.h"
#include "tests/support/DatTestFiles.h"
#include "tests/support/TestDatabases.h"

#include <QSqlDriver>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::WriteBytes;

// user|password|host|port|database|option=value,...
QString Shown(const PostgresSettings& settings) {
    QStringList options;
    for (const auto& [key, value] : settings.Options)
        options << key + u'=' + value;
    return QStringList{settings.User,         settings.Password,
                       settings.Host,         QString::number(settings.Port),
                       settings.DatabaseName, options.join(u',')}
        .join(u'|');
}

TEST(PostgresUri, PartsArePercentDecodedWhereverTheyStand) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"postgresql://alice%20b:s%40cr%3At@db.example.com:6543/my%20db?sslmode=require",
         u"alice b|s@cr:t|db.example.com|6543|my db|sslmode=require"},
        {u"postgresql:///postgres?host=/tmp/pg%20x/socket&port=5439&user=postgres&password=pw"
         u"&dbname=other",
         u"postgres|pw|/tmp/pg x/socket|5439|other|"},
        {u"postgres://%2Fvar%2Frun%2Fpostgresql/db", u"||/var/run/postgresql|-1|db|"},
        {u"POSTGRESQL://[::1]:5433/db", u"||::1|5433|db|"},
        {u"postgresql://", u"|||-1||"},
        {u"postgresql://@db.example.com/d", u"||db.example.com|-1|d|"},
    };
    for (const auto& [uri, parts] : cases)
        EXPECT_EQ(Shown(ParsePostgresUri(uri)), QStringView(parts));
    const PostgresSettings settings =
        ParsePostgresUri(u"postgresql://bob:hunter%262@/db?host=/tmp/s&port=5439&sslmode=x%20y");
    EXPECT_EQ(settings.Describe(), u"postgresql://bob@:5439/db?host=/tmp/s");
    EXPECT_EQ(ParsePostgresUri(u"postgresql://h:1/d").Describe(), u"postgresql://h:1/d");
    EXPECT_EQ(Shown(ParsePostgresUri(UriOf(settings))), Shown(settings));
}

TEST(PostgresUri, BadPartsAreErrorsThatHideThePassword) {
    for (const char16_t* uri :
         {u"postgresql://bob:hunter2@host:port/db", u"postgresql://bob:hunter2@host:70000/db",
          u"postgresql://bob:hunter2@[::1/db", u"postgresql://bob:hunter2@host/db?sslmode",
          u"mysql://bob:hunter2@host/db"}) {
        const QString message = ErrorMessageOf([&] { ParsePostgresUri(uri); });
        EXPECT_FALSE(message.isEmpty()) << QStringView(uri);
        EXPECT_FALSE(message.contains(u"hunter2")) << message;
    }
}

// The message of LocateDatabase(path) holds each of `parts`.
void ExpectRefused(const QString& path, const QStringList& parts) {
    const QString message = ErrorMessageOf([&] { LocateDatabase(path); });
    for (const QString& part : parts)
        EXPECT_TRUE(message.contains(part)) << message << " lacks " << part;
}

TEST(LocateDatabase, WhatAFileHoldsNamesTheEngine) {
    QTemporaryDir folder;
    const QString sqlite = WriteBytes(folder.filePath("a.sqlite"),
                                      QByteArray("SQLite format 3\0", 16) + QByteArray(84, 0));
    EXPECT_EQ(LocateDatabase(sqlite).Engine, DatabaseEngine::SQLite);
    EXPECT_EQ(LocateDatabase(sqlite).SqliteFile, sqlite);
    EXPECT_EQ(LocateDatabase(sqlite).Describe(), sqlite);

    const QString connection =
        WriteBytes(folder.filePath("sources.conn"),
                   "\n  \r\n  postgresql://bob:secret@/db?host=/tmp/s  \r\nignored\n");
    const DatabaseLocation location = LocateDatabase(connection);
    EXPECT_EQ(location.Engine, DatabaseEngine::PostgreSQL);
    EXPECT_EQ(location.Postgres.Host, u"/tmp/s");
    EXPECT_EQ(location.Postgres.Password, u"secret");
    EXPECT_TRUE(location.Describe().contains(connection));
    EXPECT_FALSE(location.Describe().contains(u"secret"));

    const DatabaseLocation uri = LocateDatabase(QStringLiteral("postgres://u:pw@h/db"));
    EXPECT_EQ(uri.Engine, DatabaseEngine::PostgreSQL);
    EXPECT_EQ(uri.Describe(), u"postgresql://u@h/db");
}

TEST(LocateDatabase, OtherFilesAreRefusedByName) {
    QTemporaryDir folder;
    for (const char* magic : {"Standard Jet DB", "Standard ACE DB"}) {
        const QString access = WriteBytes(folder.filePath("Sources.mdb"),
                                          QByteArray(4, '\0') + magic + QByteArray(2048, '\1'));
        ExpectRefused(access, {access, "Microsoft Access", "SQLite", "postgresql://"});
    }
    const QString text = WriteBytes(folder.filePath("notes.txt"), "first\npostgresql://h/db\n");
    ExpectRefused(text, {text, "not a database"});
    const QString binary =
        WriteBytes(folder.filePath("blob.bin"), QByteArray("\0\1\2postgresql://h/db", 20));
    ExpectRefused(binary, {binary, "not a database"});
    ExpectRefused(folder.path(), {"folder"});
    ExpectRefused(QStringLiteral("  "), {"empty"});

    // Missing and empty files are new databases only when allowed.
    const QString missing = folder.filePath("missing.db");
    const QString empty = WriteBytes(folder.filePath("empty.db"), {});
    ExpectRefused(missing, {missing});
    ExpectRefused(empty, {empty, "not a SQLite database"});
    EXPECT_EQ(LocateDatabase(missing, NewSqliteFile::Allowed).Engine, DatabaseEngine::SQLite);
    EXPECT_EQ(LocateDatabase(empty, NewSqliteFile::Allowed).SqliteFile, empty);
}

#ifdef Q_OS_UNIX
// SQLite's own interface is used on the driver's connection only where the driver runs on the
// very library Tarnwick calls, as Debian's plugin does; a driver on another library is not.
TEST(SqliteHandle, OnlyForADriverOnTheSameSqliteLibrary) {
    {
        const QSqlDatabase sqlite = QSqlDatabase::addDatabase("QSQLITE", "same");
        const QSqlDatabase postgres = QSqlDatabase::addDatabase("QPSQL", "other");
        EXPECT_TRUE(RunsOnOurSqlite(*sqlite.driver()));
        EXPECT_FALSE(RunsOnOurSqlite(*postgres.driver()));
    }
    QSqlDatabase::removeDatabase("same");
    QSqlDatabase::removeDatabase("other");
}
#endif

} // namespace
} // namespace tarnwick
