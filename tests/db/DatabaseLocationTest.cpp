#include "DatabaseLocation.h"
#include "TestDatabases.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(PostgresUri, AllPartsPercentDecoded) {
    const PostgresSettings settings = ParsePostgresUri(
        u"postgresql://alice%20b:s%40cr%3At@db.example.com:6543/my%20db?sslmode=require");
    EXPECT_EQ(settings.User, u"alice b");
    EXPECT_EQ(settings.Password, u"s@cr:t");
    EXPECT_EQ(settings.Host, u"db.example.com");
    EXPECT_EQ(settings.Port, 6543);
    EXPECT_EQ(settings.DatabaseName, u"my db");
    ASSERT_EQ(settings.Options.size(), 1);
    EXPECT_EQ(settings.Options[0].first, u"sslmode");
    EXPECT_EQ(settings.Options[0].second, u"require");
}

TEST(PostgresUri, QueryParametersNameASocketFolder) {
    const PostgresSettings settings =
        ParsePostgresUri(u"postgresql:///postgres?host=/tmp/pg%20x/socket&port=5439&user=postgres"
                         u"&password=pw&dbname=other");
    EXPECT_EQ(settings.Host, u"/tmp/pg x/socket");
    EXPECT_EQ(settings.Port, 5439);
    EXPECT_EQ(settings.User, u"postgres");
    EXPECT_EQ(settings.Password, u"pw");
    EXPECT_EQ(settings.DatabaseName, u"other");
}

TEST(PostgresUri, ShortSchemeEncodedSocketAndBracketedAddress) {
    EXPECT_EQ(ParsePostgresUri(u"postgres://%2Fvar%2Frun%2Fpostgresql/db").Host,
              u"/var/run/postgresql");
    const PostgresSettings v6 = ParsePostgresUri(u"POSTGRESQL://[::1]:5433/db");
    EXPECT_EQ(v6.Host, u"::1");
    EXPECT_EQ(v6.Port, 5433);
    const PostgresSettings bare = ParsePostgresUri(u"postgresql://");
    EXPECT_TRUE(bare.Host.isEmpty());
    EXPECT_EQ(bare.Port, -1);
}

TEST(PostgresUri, BadPartsAreErrorsThatHideThePassword) {
    for (const char16_t* uri :
         {u"postgresql://bob:hunter2@host:port/db", u"postgresql://bob:hunter2@host:70000/db",
          u"postgresql://bob:hunter2@[::1/db", u"postgresql://bob:hunter2@host/db?sslmode",
          u"mysql://bob:hunter2@host/db"}) {
        const QString message = ErrorMessageOf([&] { ParsePostgresUri(uri); });
        EXPECT_FALSE(message.isEmpty());
        EXPECT_FALSE(message.contains(u"hunter2")) << message.toStdString();
    }
}

TEST(PostgresUri, DescribeLeavesOutThePasswordAndToUriRoundTrips) {
    const PostgresSettings settings =
        ParsePostgresUri(u"postgresql://bob:hunter%262@/db?host=/tmp/s&port=5439&sslmode=x%20y");
    EXPECT_EQ(settings.Describe(), u"postgresql://bob@:5439/db?host=/tmp/s");
    const PostgresSettings again = ParsePostgresUri(UriOf(settings));
    EXPECT_EQ(again.User, settings.User);
    EXPECT_EQ(again.Password, u"hunter&2");
    EXPECT_EQ(again.Host, settings.Host);
    EXPECT_EQ(again.Port, settings.Port);
    EXPECT_EQ(again.DatabaseName, settings.DatabaseName);
    EXPECT_EQ(again.Options, settings.Options);
    EXPECT_EQ(ParsePostgresUri(u"postgresql://h:1/d").Describe(), u"postgresql://h:1/d");
}

class DatabaseFiles : public testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& content) {
        const QString path = Folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    static QByteArray JetHeader(QByteArrayView magic) {
        QByteArray header(4, '\0');
        header += magic.toByteArray();
        header += QByteArray(2048, '\x01');
        return header;
    }

    QTemporaryDir Folder;
};

TEST_F(DatabaseFiles, SqliteHeaderMakesASqliteLocation) {
    const QString path = Write("a.sqlite", QByteArray("SQLite format 3\0", 16) + QByteArray(84, 0));
    const DatabaseLocation location = LocateDatabase(path);
    EXPECT_EQ(location.Engine, DatabaseEngine::SQLite);
    EXPECT_EQ(location.SqliteFile, path);
    EXPECT_EQ(location.Describe(), path);
}

TEST_F(DatabaseFiles, ConnectionFileTakesTheFirstNonBlankLine) {
    const QString path =
        Write("sources.conn", "\n  \r\n  postgresql://bob:secret@/db?host=/tmp/s  \r\nignored\n");
    const DatabaseLocation location = LocateDatabase(path);
    EXPECT_EQ(location.Engine, DatabaseEngine::PostgreSQL);
    EXPECT_EQ(location.Postgres.Host, u"/tmp/s");
    EXPECT_EQ(location.Postgres.Password, u"secret");
    EXPECT_TRUE(location.Describe().contains(path));
    EXPECT_FALSE(location.Describe().contains(u"secret"));
}

TEST_F(DatabaseFiles, AccessFilesAreNamedAsSuch) {
    for (const char* magic : {"Standard Jet DB", "Standard ACE DB"}) {
        const QString path = Write("Sources.mdb", JetHeader(magic));
        const QString message = ErrorMessageOf([&] { LocateDatabase(path); });
        EXPECT_TRUE(message.contains(u"Microsoft Access")) << message.toStdString();
        EXPECT_TRUE(message.contains(u"SQLite")) << message.toStdString();
        EXPECT_TRUE(message.contains(u"postgresql://")) << message.toStdString();
        EXPECT_TRUE(message.contains(path));
    }
}

TEST_F(DatabaseFiles, OtherFilesAreRefusedByName) {
    const QString text = Write("notes.txt", "first line\npostgresql://h/db\n");
    const QString binary = Write("blob.bin", QByteArray("\0\1\2postgresql://h/db", 20));
    for (const QString& path : {text, binary}) {
        const QString message = ErrorMessageOf([&] { LocateDatabase(path); });
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(u"not a database")) << message.toStdString();
    }
    const QString folder = ErrorMessageOf([&] { LocateDatabase(Folder.path()); });
    EXPECT_TRUE(folder.contains(u"folder")) << folder.toStdString();
}

TEST_F(DatabaseFiles, MissingAndEmptyFilesAreNewDatabasesOnlyWhenAllowed) {
    const QString missing = Folder.filePath("missing.db");
    const QString empty = Write("empty.db", {});
    EXPECT_TRUE(ErrorMessageOf([&] { LocateDatabase(missing); }).contains(missing));
    const QString emptyMessage = ErrorMessageOf([&] { LocateDatabase(empty); });
    EXPECT_TRUE(emptyMessage.contains(empty));
    EXPECT_TRUE(emptyMessage.contains(u"not a SQLite database"));
    EXPECT_EQ(LocateDatabase(missing, NewSqliteFile::Allowed).Engine, DatabaseEngine::SQLite);
    EXPECT_EQ(LocateDatabase(empty, NewSqliteFile::Allowed).SqliteFile, empty);
}

TEST_F(DatabaseFiles, EmptyPathAndUriPath) {
    EXPECT_TRUE(ErrorMessageOf([] { LocateDatabase(QStringLiteral("  ")); }).contains(u"empty"));
    const DatabaseLocation location = LocateDatabase(QStringLiteral("postgres://u:pw@h/db"));
    EXPECT_EQ(location.Engine, DatabaseEngine::PostgreSQL);
    EXPECT_EQ(location.Describe(), u"postgresql://u@h/db");
}

} // namespace
} // namespace tarnwick
