// The Debian package as a technician gets it: installed with apt-get from the file scripts/package
// made (ZORBIT_TEST_PACKAGE), used from /usr/bin, removed again at the end whatever the checks say.
// The adapter is the simulated library of the package's build (ZORBIT_TEST_PACKAGE_SIM), on the
// loader's path like the maker's library a user installs.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Must match the binary package's name exactly: dpkg-query looks it up, and apt-get purge removes
// it by this name in TearDown.
const QString PackageName = QStringLiteral("orvel-i2c-zorbit");
const QString DesktopEntry = QStringLiteral("/usr/share/applications/io.github.orvel.OrvelI2CZorbit.desktop");
const QString Metainfo = QStringLiteral("/usr/share/metainfo/io.github.orvel.OrvelI2CZorbit.metainfo.xml");
// Sourced directly by the completion test, not through the completion loader that the
// CompletionLoaded case uses.
const QString Completion = QStringLiteral("/usr/share/bash-completion/completions/orvel-zorbit-cli");

// A status of -1 also stands for an abnormal end, so a crash never passes a case that expects 0 or
// 1.
struct Result {
    int status = -1; // -1: did not run or did not end
    QString out;
    QString err;
};

// Waits up to timeoutMs (one minute by default). On a timeout, or when the program cannot start at
// all, waitForFinished returns false. The process is then killed and waited for without a limit,
// so none outlives the QProcess. The reason goes to err and status stays -1. Output is read only
// after the end, from what QProcess buffered.
Result run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
           int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("did not end: ") + process.errorString();
        return result;
    }
    // After a crash exitCode carries no meaning, so it is replaced by -1.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Joins the status and both streams into one text, so every failed expectation shows what the
// program printed.
std::string shown(const Result &r)
{
    return ("status " + QString::number(r.status) + "\nout: " + r.out + "\nerr: " + r.err).toStdString();
}

QProcessEnvironment plainEnvironment()
{
    // Starts from the test's own environment. The display variables are dropped so --version and
    // --help run without one, and the simulation variables are dropped so only
    // Installed::environment points the adapter at files.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The package's programs are not built with sanitizers and must not find the build's libraries.
    for (const char *name : {"LD_LIBRARY_PATH", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "IOWSIM_SCENARIO",
                             "IOWSIM_STATE"})
        env.remove(QLatin1String(name));
    // Without this, apt-get and dpkg may ask questions and hang until the timeout.
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return env;
}

// Only a fully installed package gives the text "install ok installed". A half-configured one, one
// with only its configuration left, or a system without dpkg-query gives other or empty output and
// counts as not installed.
bool packageInstalled()
{
    const Result r = run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), PackageName},
                         plainEnvironment());
    return r.out.contains(QStringLiteral("install ok installed"));
}

// Installs the package once for every test and purges it at the end.
class InstalledPackage : public ::testing::Environment
{
public:
    // The checks run in order and keep the first reason that fails. When unavailable is set, no
    // tests run their checks, and REQUIRE_PACKAGE skips them or fails them. apt-get runs only when
    // all checks pass.
    void SetUp() override
    {
        deb = qEnvironmentVariable("ZORBIT_TEST_PACKAGE");
        sim = qEnvironmentVariable("ZORBIT_TEST_PACKAGE_SIM");
        if (deb.isEmpty() || !QFileInfo(deb).isFile())
            unavailable = QStringLiteral("no package file in ZORBIT_TEST_PACKAGE (scripts/test makes it with scripts/package)");
        else if (sim.isEmpty() || !QFileInfo(QDir(sim).filePath(QStringLiteral("libiowkit.so.1"))).exists())
            unavailable = QStringLiteral("no simulated adapter library in ZORBIT_TEST_PACKAGE_SIM");
        else if (::geteuid() != 0)
            unavailable = QStringLiteral("apt-get install needs root");
        // A copy somebody installed to use is theirs: the test would replace it and purge it.
        else if (packageInstalled())
            unavailable = QStringLiteral("orvel-i2c-zorbit is installed on this machine already; the test leaves it "
                                         "alone (remove it first to run the test)");
        if (!unavailable.isEmpty())
            return;
        // The absolute path makes apt-get read the argument as a local .deb file rather than a
        // package name. It gets five minutes.
        const Result r = run(QStringLiteral("apt-get"),
                             {QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("-q"),
                              QFileInfo(deb).absoluteFilePath()},
                             plainEnvironment(), 300000);
        // Set before the result is checked, so a failed or partial install is still purged in
        // TearDown, and REQUIRE_PACKAGE then fails instead of skipping.
        touched = true;
        // An exit status of 0 is not enough; dpkg must also record the package as installed.
        if (r.status != 0 || !packageInstalled())
            unavailable = QStringLiteral("apt-get install failed: ") + QString::fromStdString(shown(r));
    }
    // Does nothing unless SetUp ran apt-get, so a copy that was installed before is never purged.
    // A purge also removes configuration files; afterwards the package and its command-line
    // program must be gone.
    void TearDown() override
    {
        if (!touched)
            return;
        const Result r = run(QStringLiteral("apt-get"),
                             {QStringLiteral("purge"), QStringLiteral("-y"), QStringLiteral("-q"), PackageName},
                             plainEnvironment(), 300000);
        EXPECT_EQ(r.status, 0) << shown(r);
        EXPECT_FALSE(packageInstalled()) << "the package is still installed";
        EXPECT_FALSE(QFile::exists(QStringLiteral("/usr/bin/orvel-zorbit-cli")));
    }

    // The path as given in the environment; the lintian test checks this same file.
    QString deb;
    // The folder holding libiowkit.so.1, put on LD_LIBRARY_PATH by Installed::environment.
    QString sim;
    QString unavailable; // why the checks cannot run
    // True once apt-get install has run, whatever it returned.
    bool touched = false;
};

// Set in main before RUN_ALL_TESTS. REQUIRE_PACKAGE and the fixtures dereference it without a
// check.
InstalledPackage *package = nullptr;

// Skips with the reason, or fails under CI=true, where the package must be checked.
#define REQUIRE_PACKAGE()                                                                                       \
    do {                                                                                                        \
        if (!package->unavailable.isEmpty()) {                                                                  \
            if (qEnvironmentVariable("CI") == QLatin1String("true") || package->touched)                        \
                FAIL() << package->unavailable.toStdString();                                                   \
            GTEST_SKIP() << package->unavailable.toStdString();                                                 \
        }                                                                                                       \
    } while (false)

// A home of its own for the programs: data, runtime folder, a bus with one transmitter.
class Installed : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary home. The run folder is made owner-only (0700), the
    // permission the runtime-directory specification requires for XDG_RUNTIME_DIR.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("run")));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
        // One transmitter at address 0x28, which the ScanFindsTheTransmitter case expects in the
        // scan output. The file is closed when the QFile leaves scope at the end of SetUp.
        QFile scenario(home.filePath(QStringLiteral("scenario.ini")));
        ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
        scenario.write("[transmitter.t]\naddress = 0x28\n");
    }
    // With `adapter`, the simulated library stands where the maker's would be found.
    QProcessEnvironment environment(bool adapter = true) const
    {
        // The XDG folders point into home, so settings and logs land there; the window test reads
        // its log from data/.
        QProcessEnvironment env = plainEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        if (adapter) {
            // The loader then finds the simulated libiowkit.so.1 before any other. state.ini is
            // named here but not created.
            env.insert(QStringLiteral("LD_LIBRARY_PATH"), package->sim);
            env.insert(QStringLiteral("IOWSIM_SCENARIO"), home.filePath(QStringLiteral("scenario.ini")));
            env.insert(QStringLiteral("IOWSIM_STATE"), home.filePath(QStringLiteral("state.ini")));
        }
        return env;
    }
    // Removed with all its content when the fixture is destroyed.
    QTemporaryDir home;
};

struct CommandCase {
    const char *name;
    const char *program;
    std::vector<const char *> arguments;
    bool adapter;      // the simulated adapter library on the loader's path
    int status;        // expected exit status
    // QString::contains with an empty text is always true, so an empty out accepts any output,
    // just as an empty err does.
    const char *out;   // standard output contains this
    const char *err;   // standard error contains this (empty: anything)
};

// clang-format off
const CommandCase Commands[] = {
    {"CliVersion", "/usr/bin/orvel-zorbit-cli", {"--version"}, false, 0, "orvel-zorbit-cli 1.3\n", ""},
    {"WindowVersionWithoutDisplay", "/usr/bin/orvel-i2c-zorbit", {"--version"}, false, 0, "orvel-i2c-zorbit 1.3\n", ""},
    {"WindowHelpWithoutDisplay", "/usr/bin/orvel-i2c-zorbit", {"--help"}, false, 0, "Usage: orvel-i2c-zorbit", ""},
    {"ScanFindsTheTransmitter", "/usr/bin/orvel-zorbit-cli", {"scan"}, true, 0, "0x28     0.000...10.000 PA", ""},
    {"ScanWithoutAdapterLibrary", "/usr/bin/orvel-zorbit-cli", {"scan"}, false, 1, "", "No IO-Warrior 56 adapter found"},
    {"ManPageOfTheCli", "man", {"-w", "orvel-zorbit-cli"}, false, 0, "/usr/share/man/man1/orvel-zorbit-cli.1.gz", ""},
    {"ManPageOfTheWindow", "man", {"-w", "orvel-i2c-zorbit"}, false, 0, "/usr/share/man/man1/orvel-i2c-zorbit.1.gz", ""},
    // Found by the completion loader under the command's name, as a login shell would.
    {"CompletionLoaded", "bash", {"-c", "source /usr/share/bash-completion/bash_completion && "
                                        "__load_completion orvel-zorbit-cli && complete -p orvel-zorbit-cli"},
     false, 0, "complete -F _orvel_zorbit_cli orvel-zorbit-cli", ""},
    {"AppStreamValid", "appstreamcli", {"validate", "--no-net", "/usr/share/metainfo/io.github.orvel.OrvelI2CZorbit.metainfo.xml"},
     false, 0, "Validation was successful", ""},
    {"DesktopEntryValid", "desktop-file-validate", {"/usr/share/applications/io.github.orvel.OrvelI2CZorbit.desktop"},
     false, 0, "", ""},
};
// clang-format on

class InstalledCommand : public Installed, public ::testing::WithParamInterface<CommandCase>
{
};

} // namespace

// Each case runs once with no input and the environment of its adapter flag. All three
// expectations are checked, so a failure shows the status and both streams.
TEST_P(InstalledCommand, AnswersAsAUserSeesIt)
{
    REQUIRE_PACKAGE();
    const CommandCase &c = GetParam();
    QStringList arguments;
    for (const char *argument : c.arguments)
        arguments.append(QString::fromUtf8(argument));
    // Cases without the adapter lack the library path, so scan finds no adapter and must exit with
    // 1.
    const Result r = run(QString::fromUtf8(c.program), arguments, environment(c.adapter));
    EXPECT_EQ(r.status, c.status) << shown(r);
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.out))) << shown(r);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << shown(r);
}

// The case's name becomes the test's name, so names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Package, InstalledCommand, ::testing::ValuesIn(Commands),
                         [](const ::testing::TestParamInfo<CommandCase> &info) { return std::string(info.param.name); });

// Checks the .deb file itself, not the installed files. --fail-on error makes the exit status
// nonzero for errors, and the second expectation also fails on any output line beginning with "E:
// ".
TEST_F(Installed, LintianFindsNoError)
{
    REQUIRE_PACKAGE();
    const Result r = run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), package->deb},
                         plainEnvironment(), 300000);
    EXPECT_EQ(r.status, 0) << shown(r);
    EXPECT_FALSE(r.out.contains(QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)))
        << shown(r);
}

// What the completion offers after the words typed so far (the last one is being completed).
TEST_F(Installed, CompletionOffersCommandsOptionsAndFiles)
{
    REQUIRE_PACKAGE();
    // One file, so that "bef" and "b" under images/ each have exactly one file name to complete
    // to.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("images")));
    QFile image(home.filePath(QStringLiteral("images/before.txt")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.close();
    // Ends with a slash, so images + "bef" is a partial path that the completion must expand to
    // images/before.txt.
    const QString images = home.filePath(QStringLiteral("images/"));
    const struct {
        QStringList words;
        QStringList offered;
    } cases[] = {
        {{QString()},
         {"scan", "info", "dump", "measure", "readdress", "restore", "journal", "runs", "sync", "adapters", "--help",
          "--version"}},
        {{"re"}, {"readdress", "restore"}},
        {{"runs", ""}, {"--help", "--json", "--server", "export"}},
        {{"runs", "export", "3", "--"}, {"--help", "--json", "--csv"}},
        {{"measure", "--address", "0x28", "--c"}, {"--count"}},
        {{"readdress", "--"}, {"--help", "--json", "--serial", "--verbose", "--address", "--to", "--yes"}},
        {{"adapters", "--"}, {"--help", "--json", "--verbose"}},
        {{"journal", "--"}, {"--help", "--json"}},
        {{"restore", "--image", images + "bef"}, {images + "before.txt"}},
        {{"runs", "export", "3", "--csv", images + "b"}, {images + "before.txt"}},
        {{"info", "--address", ""}, {}},
    };
    // COMP_WORDS holds the program name at index 0 and then each typed word in single quotes.
    // COMP_CWORD is therefore the index of the last word. For example, {"runs", ""} gives
    // COMP_WORDS=(orvel-zorbit-cli 'runs' '') and COMP_CWORD=2. A word must not contain a single
    // quote.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        QString words = QStringLiteral("orvel-zorbit-cli");
        for (const QString &word : c.words)
            words += QStringLiteral(" '") + word + u'\'';
        // Calls the completion function directly and prints each COMPREPLY entry on its own line.
        const QString script = QStringLiteral("source ") + Completion + QStringLiteral("; COMP_WORDS=(") + words +
                               QStringLiteral("); COMP_CWORD=") + QString::number(c.words.size()) +
                               QStringLiteral("; _orvel_zorbit_cli; printf '%s\\n' \"${COMPREPLY[@]}\"");
        const Result r = run(QStringLiteral("bash"), {QStringLiteral("-c"), script}, plainEnvironment());
        ASSERT_EQ(r.status, 0) << shown(r);
        // With an empty COMPREPLY, printf still prints one empty line. Dropping empty parts turns
        // that into an empty list, which matches the last case's {}.
        QStringList offered = r.out.split(u'\n', Qt::SkipEmptyParts);
        QStringList expected = c.offered;
        // Both lists are sorted, so the order the completion offers things in is not checked.
        offered.sort();
        expected.sort();
        EXPECT_EQ(offered.join(u' ').toStdString(), expected.join(u' ').toStdString());
    }
}

// The window as the desktop's menu starts it, on a display of its own, with its languages found
// in the installed place and German among them.
TEST_F(Installed, WindowStartsFromTheDesktopEntryAndFindsItsLanguages)
{
    REQUIRE_PACKAGE();
    QFile entry(DesktopEntry);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch exec =
        QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(entry.readAll()));
    ASSERT_TRUE(exec.hasMatch());
    // No field codes in the line: it is run as it stands.
    const QString command = exec.captured(1).trimmed();
    ASSERT_FALSE(command.contains(u'%')) << command.toStdString();

    // With -displayfd 1, Xvfb writes its display number to standard output once it is ready, so no
    // fixed number has to be guessed.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(10000)) << "Xvfb: " << xvfb.errorString().toStdString();
    // Declared right after the start, so any failing ASSERT below still stops Xvfb: first
    // terminate, then kill after five seconds.
    struct Stop {
        QProcess &p;
        ~Stop()
        {
            p.terminate();
            if (!p.waitForFinished(5000)) {
                p.kill();
                p.waitForFinished();
            }
        }
    } stopXvfb{xvfb};
    QString display;
    // Up to 100 waits of 100 ms, about ten seconds, for the display number.
    for (int i = 0; i < 100 && display.isEmpty(); ++i) {
        xvfb.waitForReadyRead(100);
        display = QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
    }
    ASSERT_FALSE(display.isEmpty()) << "Xvfb named no display";

    QProcessEnvironment env = environment();
    // -displayfd gives only the number, so the colon is added here.
    env.insert(QStringLiteral("DISPLAY"), u':' + display);
    QProcess window;
    window.setProcessEnvironment(env);
    // Merged channels, so readAll in the failure messages shows both streams.
    window.setProcessChannelMode(QProcess::MergedChannels);
    // The shell splits the Exec line into words as a launcher would. exec replaces the shell, so
    // processId is the window program's own process and the SIGTERM below reaches it.
    window.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec ") + command});
    ASSERT_TRUE(window.waitForStarted(10000));
    // Declared after stopXvfb, so it is destroyed first and the window ends before its display
    // goes away.
    struct Close {
        QProcess &p;
        ~Close()
        {
            if (p.state() == QProcess::NotRunning)
                return;
            p.kill();
            p.waitForFinished();
        }
    } closeWindow{window};

    // Inside the XDG_DATA_HOME set by environment().
    const QString logPath = home.filePath(QStringLiteral("data/Orvel_IIC_Zorbit/logs/log.txt"));
    const QString languages =
        QStringLiteral("Languages : /usr/share/orvel-i2c-zorbit/languages (English, Deutsch)");
    QString log;
    // Waiting on the process also notices when it ends early.
    for (int i = 0; i < 300 && !log.contains(languages) && !window.waitForFinished(100); ++i) {
        QFile file(logPath);
        if (file.open(QIODevice::ReadOnly))
            log = QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(log.contains(languages)) << log.toStdString();
    // The main window appears on the display.
    Result windows;
    // Lists the display's window tree up to 150 times. The loop stops when the title appears or
    // the program has ended.
    for (int i = 0; i < 150 && window.state() == QProcess::Running; ++i) {
        windows = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}, env);
        if (windows.out.contains(QStringLiteral("\"QUARNE : Orvel I2C Zorbit Version : 1.3")) ||
            window.waitForFinished(100))
            break;
    }
    // If the program ended early, its merged output is shown.
    ASSERT_EQ(window.state(), QProcess::Running) << window.readAll().toStdString();
    EXPECT_TRUE(windows.out.contains(QStringLiteral("\"QUARNE : Orvel I2C Zorbit Version : 1.3"))) << shown(windows);

    ::kill(pid_t(window.processId()), SIGTERM); // as the desktop's log-out
    // The exit expectations require SIGTERM to end the program with a normal exit and code 0, not
    // with death by the signal.
    ASSERT_TRUE(window.waitForFinished(20000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0) << window.readAll().toStdString();
}

// The application object exists for the whole run, before any test or environment starts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    package = new InstalledPackage; // owned by googletest, which deletes it after the tear-down
    ::testing::AddGlobalTestEnvironment(package);
    // Runs InstalledPackage::SetUp before the first test and TearDown after the last, even when
    // tests fail.
    return RUN_ALL_TESTS();
}
