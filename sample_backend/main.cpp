// orvex_sample_backend: the sample backend as a program. It listens on 127.0.0.1, prints its
// address and the sample sign-ins, and answers until it is stopped.

#include "sample_backend/sample_backend.h"
#include "sample_backend/sas4_panel.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Turns the command line into the backend's options, starts the backend, prints how to reach it
// and runs the event loop. Number options go through one checker, which returns the fallback when
// the option is absent and otherwise wants a whole number from 0 to a maximum. A refused number is
// reported on stderr and clears the shared flag, yet a value still comes back, so main must test
// that flag before it builds the backend. The exit code is 2 for refused options and 1 when
// listening fails.
int positiveOption(const QCommandLineParser& parser, const QString& name, int fallback, int maximum, bool* ok)
{
    if (!parser.isSet(name))
        return fallback;
    bool valid = false;
    const int value = parser.value(name).toInt(&valid);
    if (!valid || value < 0 || value > maximum) {
        std::fprintf(
            stderr, "orvex_sample_backend: --%s takes a whole number from 0 to %d\n", qPrintable(name), maximum);
        *ok = false;
    }
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"orvex_sample_backend"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"The sample backend of Orvex Pro: the maker's backend endpoints over a seeded sample world, on 127.0.0.1."_s);
    parser.addHelpOption();
    // The "0" declared here does not make isSet true, so without --port the value comes from the
    // fallback that main hands to positiveOption. The two have to agree.
    parser.addOption({u"port"_s, u"Port to listen on; 0 picks a free one (default)."_s, u"N"_s, u"0"_s});
    parser.addOption({u"subscribers"_s, u"Number of subscribers of the sample world (default 300)."_s, u"N"_s});
    parser.addOption({u"debtors"_s,
        u"Number of debtors on the first router (default: about one subscriber in six of each router)."_s, u"N"_s});
    parser.addOption({u"devices"_s,
        u"Broadcast devices of the manager's watched network over ten towers, six in ten online (default: a small drawn network)."_s,
        u"N"_s});
    parser.addOption({u"managers"_s, u"Managers of the staff's list beyond the 24 drawn ones (default 0)."_s, u"N"_s});
    parser.addOption({u"delay-ms"_s, u"Waits N ms before every answer, like a slow network."_s, u"N"_s});
    parser.addOption({u"fresh"_s,
        u"Starts as a backend installed a moment ago: the first super admin is still to be created (first setup)."_s});
    // This default is what parser.value returns when the option is absent, so main reads the key
    // without asking isSet first.
    parser.addOption({u"setup-key"_s, u"The key the first setup asks for (default: sample-setup-key)."_s, u"KEY"_s,
        u"sample-setup-key"_s});
    parser.addOption({u"review-user"_s, u"Adds a store-review manager without routers under this name."_s, u"NAME"_s});
    parser.addOption({u"review-password"_s, u"The store-review manager's password."_s, u"PASSWORD"_s});
    parser.addOption({u"review-pair"_s,
        u"The EarthLink pair the store reviewer types (user/password), printed beside the sign-ins."_s, u"PAIR"_s});
    parser.addOption({u"sas4-passphrase"_s,
        u"Passphrase of the SAS4 panels' encrypted bodies (default: ORVEX_SAS4_PAYLOAD_PASSPHRASE)."_s, u"TEXT"_s});
    parser.addOption({u"vpn-sample-dir"_s,
        u"Writes the SAS4 company VPN's sample profile and key into this folder and names them."_s, u"FOLDER"_s});
    parser.addOption({u"el-subscribers"_s,
        u"Number of subscribers of the sample EarthLink reseller (default 620; 20,000 for benchmarks)."_s, u"N"_s});
    parser.addOption({u"host"_s, u"Address to listen on: 127.0.0.1 only (the default)."_s, u"ADDRESS"_s});
    // Ends the process by itself after --help and on an unknown option, so the code below sees
    // only command lines that parsed.
    parser.process(app);

    // Shared by the host test and the number checks: each one clears it and goes on, so a single
    // run reports several wrong options before the program ends.
    bool ok = true;
    // Sample data and sample passwords stay on this machine.
    if (parser.isSet(u"host"_s) && parser.value(u"host"_s) != u"127.0.0.1" && parser.value(u"host"_s) != u"localhost") {
        std::fprintf(stderr, "orvex_sample_backend: it listens on 127.0.0.1 only\n");
        ok = false;
    }
    orvex::sample::SampleBackend::Options options;
    const int port = positiveOption(parser, u"port"_s, 0, 65535, &ok);
    options.subscribers = positiveOption(parser, u"subscribers"_s, 300, 200000, &ok);
    // The fallback -1 cannot be typed, because positiveOption refuses numbers below 0. That keeps
    // "not given" apart from an explicit --debtors 0.
    options.firstRouterDebtors = positiveOption(parser, u"debtors"_s, -1, 200000, &ok);
    options.devices = positiveOption(parser, u"devices"_s, 0, 20000, &ok);
    options.managers = positiveOption(parser, u"managers"_s, 0, 100000, &ok);
    options.earthlinkSubscribers = positiveOption(parser, u"el-subscribers"_s, 620, 50000, &ok);
    options.delay = std::chrono::milliseconds(positiveOption(parser, u"delay-ms"_s, 0, 60000, &ok));
    options.freshInstall = parser.isSet(u"fresh"_s);
    options.setupKey = parser.value(u"setup-key"_s);
    options.reviewUser = parser.value(u"review-user"_s);
    options.reviewPassword = parser.value(u"review-password"_s);
    // The choice rests on isSet and not on the text: an empty passphrase given on the command line
    // still wins over the environment variable.
    options.sas4Passphrase = parser.isSet(u"sas4-passphrase"_s) ? parser.value(u"sas4-passphrase"_s)
                                                                : qEnvironmentVariable("ORVEX_SAS4_PAYLOAD_PASSPHRASE");
    if (!ok)
        return 2;

    // Built after the application object and on main's stack, so it lives through the event loop
    // below and goes away before the application does.
    orvex::sample::SampleBackend backend(options);
    // A result of 0 is treated as failure. The cast keeps the whole number, since positiveOption
    // has capped the port at 65535.
    if (backend.start(quint16(port)) == 0) {
        std::fprintf(stderr, "orvex_sample_backend: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // The first line is the address: scripts read the port from it.
    std::printf("orvex_sample_backend listening on %s\n", qPrintable(backend.baseUrl()));
    std::printf("Sample world: %d subscribers on 3 routers.\n", options.subscribers);
    std::printf("Sample sign-ins (user name / password):\n");
    std::printf("  manager   / manager123    manager with 3 routers (delete code of a router: 2468)\n");
    std::printf("  collector / collector123  collector of the manager (pays items and parts, sends messages)\n");
    std::printf("  EarthLink (its own sign-in, in the EarthLink system):\n");
    std::printf("  elreseller / el123        reseller with %d subscribers and a deposit of 12,500,000 IQD\n",
        options.earthlinkSubscribers);
    std::printf("  elbound    / el123        reseller already linked to another Orvex account\n");
    for (const QString& line : orvex::sample::sas4SignInLines(backend.baseUrl()))
        std::printf("%s\n", qPrintable(line));
    // Tests the passphrase finally chosen, so the note appears when neither the option nor the
    // environment variable gave one.
    if (options.sas4Passphrase.isEmpty())
        std::printf("  (the SAS4 panels read no body: no passphrase is set)\n");
    if (parser.isSet(u"vpn-sample-dir"_s))
        for (const QString& line : orvex::sample::writeSas4SampleVpnFiles(parser.value(u"vpn-sample-dir"_s)))
            std::printf("%s\n", qPrintable(line));
    // The name alone decides: a review password or pair given without --review-user prints nothing
    // here.
    if (!options.reviewUser.isEmpty()) {
        std::printf("  Store review (sample data answered inside the program, no EarthLink account):\n");
        std::printf("  %s / %s   then, in the EarthLink system: %s\n", qPrintable(options.reviewUser),
            qPrintable(options.reviewPassword), qPrintable(parser.value(u"review-pair"_s)));
    }
    // The two branches exclude each other: on a fresh start the staff sign-in is not printed, and
    // the setup key takes its place.
    if (options.freshInstall)
        std::printf("  (no support staff yet: the first setup creates him with the setup key %s)\n",
            qPrintable(options.setupKey));
    else
        std::printf("  staff     / staff123      the maker's support staff\n");
    // Standard output is usually held in a buffer when it goes to a pipe or a file. As exec keeps
    // running, a script waiting for the address could wait without end if this were left out.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
