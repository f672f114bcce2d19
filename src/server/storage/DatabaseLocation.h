#pragma once
// Where the server's database lives, as given to --db: a SQLite file path, or a PostgreSQL
// address "postgresql://user[:password]@host[:port]/dbname". Plain data; any thread.

#include <QString>

#include <optional>

struct DatabaseLocation
{
    enum class Kind { SQLite, PostgreSQL };

    static constexpr int kDefaultPostgresPort = 5432;

    Kind kind = Kind::SQLite;
    QString path;  // SQLite: the file (":memory:" for a private in-memory one)
    QString host;
    int port = kDefaultPostgresPort;
    QString user;
    QString password;
    QString databaseName;

    // Absent, with `error` set, for an empty text or a PostgreSQL address missing its parts.
    static std::optional<DatabaseLocation> parse(const QString &text, QString *error);

    // For log lines and messages: the address without its password.
    QString describe() const;
};
