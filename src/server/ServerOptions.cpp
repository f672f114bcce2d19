#include "ServerOptions.h"

#include "DatabaseLocation.h"
#include "DemoData.h"

#include <QCommandLineParser>
#include <QHostAddress>

#include <algorithm>
#include <thread>

namespace {

const char *const kDescription =
    "Quorvel reference forum server. Serves the forum API under /api/, generated pictures\n"
    "under /img/ and promotion pages under /pages/, storing everything in one SQLite file\n"
    "or one PostgreSQL database, created and filled with demo data on first start.\n"
    "Posting: userid 0 posts as the device's temporary user (found or made from imei);\n"
    "a user posts (topics and replies together) at most once per --post-interval seconds.";

// Reads a whole number in [minimum, maximum]; absent when the text is anything else.
std::optional<int> boundedNumber(const QString &text, int minimum, int maximum)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

constexpr int kMinAutoThreads = 2;
constexpr int kMaxThreads = 256;
constexpr int kMaxTimeoutSeconds = 3600;

} // namespace

HttpLimits ServerOptions::httpLimits() const
{
    HttpLimits limits = HttpLimits().withMaxBody(maxBodyBytes);
    limits.maxHeaderBytes = maxHeaderBytes;
    limits.readTimeout = std::chrono::seconds(readTimeoutSeconds);
    limits.idleTimeout = std::chrono::seconds(idleTimeoutSeconds);
    limits.maxConnections = maxConnections;
    return limits;
}

int ServerOptions::threadCount() const
{
    return threads > 0 ? threads : std::max(kMinAutoThreads, int(std::thread::hardware_concurrency()));
}

ServerOptionsParse parseServerOptions(const QStringList &arguments)
{
    ServerOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                  QStringLiteral("address"), options.host);
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port (default 8080); 0 picks a free one. "
                                                 "The first line on stdout names the API root."),
                                  QStringLiteral("port"), QString::number(options.port));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("The database: a SQLite file (default %1), or a PostgreSQL "
                                               "database postgresql://user[:password]@host[:port]/dbname that "
                                               "several server processes share. Filled with demo data when new.")
                                    .arg(options.databasePath),
                                QStringLiteral("location"), options.databasePath);
    const QCommandLineOption interval(
        QStringLiteral("post-interval"),
        QStringLiteral("Seconds a user must wait between two posts (default %1; 0 = no limit).")
            .arg(options.postIntervalSeconds),
        QStringLiteral("seconds"), QString::number(options.postIntervalSeconds));
    const QCommandLineOption maxBody(
        QStringLiteral("max-body"),
        QStringLiteral("Largest request body and query string in bytes (default %1); larger "
                       "requests get 413/414.")
            .arg(options.maxBodyBytes),
        QStringLiteral("bytes"), QString::number(options.maxBodyBytes));
    const QCommandLineOption maxTitle(
        QStringLiteral("max-title"),
        QStringLiteral("Longest topic title in UTF-16 units (default %1).").arg(options.maxTitleLength),
        QStringLiteral("units"), QString::number(options.maxTitleLength));
    const QCommandLineOption maxContent(
        QStringLiteral("max-content"),
        QStringLiteral("Longest topic or reply text in UTF-16 units (default %1).")
            .arg(options.maxContentLength),
        QStringLiteral("units"), QString::number(options.maxContentLength));
    const QCommandLineOption bulkBoard(
        QStringLiteral("bulk-board-topics"),
        QStringLiteral("Seed a new database with one more board (id %1) holding this many ordinary "
                       "topics, for load tests (default 0: none).")
            .arg(DemoData::kBulkBoardId),
        QStringLiteral("count"), QString::number(options.bulkBoardTopics));
    const QCommandLineOption pushPolicy(
        QStringLiteral("push-launch-policy"),
        QStringLiteral("Report policy the push gateway answers under /push/ (0 register daily, 1 report "
                       "nothing, 2 launch every time; default 0)."),
        QStringLiteral("policy"), QString::number(options.pushLaunchPolicy));
    const QCommandLineOption maxHeader(
        QStringLiteral("max-header"),
        QStringLiteral("Largest request line and header fields in bytes (default %1); larger get 431, "
                       "or 414 for the request line alone.")
            .arg(options.maxHeaderBytes),
        QStringLiteral("bytes"), QString::number(options.maxHeaderBytes));
    const QCommandLineOption readTimeout(
        QStringLiteral("read-timeout"),
        QStringLiteral("Seconds a request may take to arrive, from its first byte (default %1); a slower "
                       "one is cut off.")
            .arg(options.readTimeoutSeconds),
        QStringLiteral("seconds"), QString::number(options.readTimeoutSeconds));
    const QCommandLineOption idleTimeout(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Seconds a connection may wait for its next request (default %1).")
            .arg(options.idleTimeoutSeconds),
        QStringLiteral("seconds"), QString::number(options.idleTimeoutSeconds));
    const QCommandLineOption maxConnections(
        QStringLiteral("max-connections"),
        QStringLiteral("Connections served at once (default %1); more are closed at once.")
            .arg(options.maxConnections),
        QStringLiteral("count"), QString::number(options.maxConnections));
    const QCommandLineOption threads(
        QStringLiteral("threads"),
        QStringLiteral("Threads reading requests and answering cached ones (default 0: one per core, "
                       "at least two)."),
        QStringLiteral("count"), QString::number(options.threads));
    parser.addOptions({help, host, port, db, interval, maxBody, maxTitle, maxContent, bulkBoard, pushPolicy,
                       maxHeader, readTimeout, idleTimeout, maxConnections, threads});
    parser.addOptions(CollectorOptions::commandLineOptions());

    if (!parser.parse(arguments))
        return {std::nullopt, parser.errorText() + QLatin1Char('\n'), 2};
    if (parser.isSet(help))
        return {std::nullopt, parser.helpText(), 0};
    if (!parser.positionalArguments().isEmpty())
        return {std::nullopt,
                QStringLiteral("unexpected argument: %1\n").arg(parser.positionalArguments().first()), 2};

    options.host = parser.value(host);
    options.databasePath = parser.value(db);
    if (QHostAddress(options.host).isNull())
        return {std::nullopt, QStringLiteral("--host needs an IP address\n"), 2};
    QString locationError;
    if (!DatabaseLocation::parse(options.databasePath, &locationError))
        return {std::nullopt, locationError + QLatin1Char('\n'), 2};

    struct Bounded { const QCommandLineOption &option; int minimum; int maximum; int *target; };
    int portNumber = 0;
    const Bounded numbers[] = {
        {port, 0, 65535, &portNumber},
        {interval, 0, 24 * 3600, &options.postIntervalSeconds},
        {maxBody, 1024, 64 * 1024 * 1024, &options.maxBodyBytes},
        {maxTitle, 1, 10000, &options.maxTitleLength},
        {maxContent, 1, 1000000, &options.maxContentLength},
        {bulkBoard, 0, DemoData::kMaxBulkBoardTopics, &options.bulkBoardTopics},
        {pushPolicy, 0, 2, &options.pushLaunchPolicy},
        {maxHeader, 1024, 64 * 1024 * 1024, &options.maxHeaderBytes},
        {readTimeout, 1, kMaxTimeoutSeconds, &options.readTimeoutSeconds},
        {idleTimeout, 1, kMaxTimeoutSeconds, &options.idleTimeoutSeconds},
        {maxConnections, 1, 1'000'000, &options.maxConnections},
        {threads, 0, kMaxThreads, &options.threads},
    };
    for (const Bounded &number : numbers) {
        const std::optional<int> value = boundedNumber(parser.value(number.option), number.minimum,
                                                       number.maximum);
        if (!value)
            return {std::nullopt,
                    QStringLiteral("--%1 needs a whole number from %2 to %3\n")
                        .arg(number.option.names().constFirst())
                        .arg(number.minimum)
                        .arg(number.maximum),
                    2};
        *number.target = *value;
    }
    options.port = static_cast<quint16>(portNumber);
    QString analyticsError;
    const std::optional<CollectorOptions> analytics = CollectorOptions::fromParser(parser, &analyticsError);
    if (!analytics)
        return {std::nullopt, analyticsError, 2};
    options.analytics = *analytics;
    return {options, QString(), 0};
}
