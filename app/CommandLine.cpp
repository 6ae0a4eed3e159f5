#include "CommandLine.h"

#include "Application.h"
#include "Request.h"
#include "cipher/CoreDumps.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "cipher/Wipe.h"
#include "text/PictureFiles.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTranslator>

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace {

void Say(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fflush(to);
}

int UsageFailure(const QString& why) {
    Say(stderr, QStringLiteral("kolvane: %1\n%2").arg(why, UsageLines()));
    return ExitUsage;
}

int Failure(const QString& why) {
    Say(stderr, QStringLiteral("kolvane: %1 Nichts geschrieben.\n").arg(why));
    return ExitFailed;
}

// Qt's own lines, its image plugins' among them, are English and name what
// the user cannot act on; the command line says in German what failed.
void QtMessage(QtMsgType type, const QMessageLogContext& /*context*/, const QString& text) {
    if (type == QtFatalMsg)
        Say(stderr, QStringLiteral("kolvane: %1\n").arg(text));
}

// libpng writes its errors straight to standard error; while it works,
// that goes nowhere.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && nowhere >= 0)
            ::dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0)
            ::close(nowhere);
    }
    ~QuietStandardError() {
        if (saved >= 0) {
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved = -1;
};

// The signals that end the program. A handler removes the temporary files of
// the write in progress before the signal ends it; while they are made and
// while they are put in place, the signals wait, so that either all
// pictures are new or none.
constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
// Room for the paths of as many pictures as are written, made before the
// handler may read it.
std::vector<std::array<char, PATH_MAX>> temporaryRoom;
std::array<char, PATH_MAX>* volatile temporaries = nullptr;
volatile std::sig_atomic_t temporaryCount = 0;

// While the files are put in place, a signal, on whichever thread it
// arrives, waits for the end of it.
volatile std::sig_atomic_t committing = 0;
volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void RemoveTemporaries(int signal) {
    if (committing) {
        pendingSignal = signal;
        return;
    }
    for (int i = 0; i < temporaryCount; ++i)
        ::unlink(temporaries[i].data());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : EndingSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &before);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t before;
};

void RemoveOnSignal(const std::vector<QByteArray>& paths) {
    temporaryCount = 0;
    temporaryRoom.resize(paths.size());
    temporaries = temporaryRoom.data();
    int n = 0;
    for (const QByteArray& path : paths)
        if (path.size() < PATH_MAX) {
            std::memcpy(temporaries[n].data(), path.constData(),
                        static_cast<std::size_t>(path.size()) + 1);
            ++n;
        }
    temporaryCount = n;
    for (int signal : EndingSignals)
        std::signal(signal, RemoveTemporaries);
}

// The key's text in the program's arguments, which every user can read
// (ps, /proc), is overwritten as soon as the call is parsed.
void HideKey(int argc, char** argv, QStringList& arguments) {
    static constexpr char Option[] = "--schluessel";
    constexpr std::size_t n = sizeof Option - 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], Option) == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "-") != 0)
            Wipe(argv[i + 1], std::strlen(argv[i + 1]));
        else if (std::strncmp(argv[i], Option, n) == 0 && argv[i][n] == '=')
            Wipe(argv[i] + n + 1, std::strlen(argv[i] + n + 1));
    }
    for (QString& argument : arguments) {
        argument.detach();
        Wipe(argument.data(), static_cast<std::size_t>(argument.size()) * sizeof(QChar));
    }
}

void WipeText(QString& text) {
    text.detach();
    Wipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

// A line of standard input, without echo on a terminal: the key of
// --schluessel -. False when it holds no 32 hex digits.
bool KeyFromStandardInput(IDEAKey& key) {
    const bool terminal = ::isatty(STDIN_FILENO);
    termios before{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &before) == 0) {
        Say(stderr, QStringLiteral("Schl\u00FCssel (32 Hex-Ziffern): "));
        termios silent = before;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    // Unbuffered, so that no copy of the key stays in a buffer of the library.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    char line[128];
    std::size_t n = 0;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        if (n < sizeof line)
            line[n++] = static_cast<char>(c);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
        Say(stderr, QStringLiteral("\n"));
    }
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == ' ' || line[n - 1] == '\t'))
        --n;
    QString hex = QString::fromLatin1(line, static_cast<qsizetype>(n));
    Wipe(line, sizeof line);
    c = 0;
    const bool read = BytesFromHex(hex, key.UserKey, sizeof key.UserKey);
    WipeText(hex);
    return read;
}

int RunPictures(PictureRequest& request) {
    // The outputs before anything is read: a call that would overwrite the
    // input, or write one file twice, is wrong whatever the picture.
    const std::span<const PictureMode> modes = PictureModes();
    std::vector<QImage> written(modes.size());
    std::vector<PictureOutput> outputs;
    std::vector<bool> chosen(modes.size());
    const InitVector iv = RandomVector();
    for (std::size_t m = 0; m < modes.size(); ++m) {
        chosen[m] = !request.Outputs[m].isEmpty();
        if (chosen[m])
            outputs.push_back(
                {&written[m], request.Outputs[m], modes[m].TakesVector ? &iv : nullptr});
    }
    PictureFiles files(outputs, request.Input);
    if (files.Checked() == PictureFiles::Check::SameFile)
        return UsageFailure(files.Refusal());
    if (files.Checked() != PictureFiles::Check::Fine)
        return Failure(files.Refusal());

    IDEAKey userKey;
    switch (request.Key) {
    case PictureRequest::KeyFrom::Argument:
        BytesFromHex(request.KeyHex, userKey.UserKey, sizeof userKey.UserKey);
        WipeText(request.KeyHex);
        break;
    case PictureRequest::KeyFrom::StandardInput:
        if (!KeyFromStandardInput(userKey))
            return UsageFailure(QStringLiteral("Auf der Standardeingabe stehen nicht genau 32 "
                                               "Hex-Ziffern (128 Bit)."));
        break;
    case PictureRequest::KeyFrom::Random: {
        quint32 words[4];
        QRandomGenerator::system()->generate(std::begin(words), std::end(words));
        std::memcpy(userKey.UserKey, words, sizeof userKey.UserKey);
        Wipe(words, sizeof words);
        break;
    }
    }
    userKey.ExpandKey();
    IDEAEngine engine(&userKey);

    LoadedPicture loaded;
    {
        const QuietStandardError quiet;
        loaded = LoadPictureFile(request.Input);
    }
    if (!loaded.Error.isEmpty())
        return Failure(loaded.Error);
    const PicturePass pass(engine, loaded.Picture, iv, chosen);
    loaded = {};
    if (!pass.Verified())
        return Failure(
            QStringLiteral("Die Chiffretexte ergeben entschl\u00FCsselt nicht das Original."));
    for (std::size_t m = 0; m < modes.size(); ++m)
        written[m] = pass.Picture(m);

    QString error;
    {
        const HeldSignals held;
        error = files.Prepare();
        RemoveOnSignal(files.TemporaryPaths());
    }
    if (error.isEmpty()) {
        const QuietStandardError quiet;
        error = files.Write();
    }
    if (error.isEmpty()) {
        committing = 1;
        error = files.Commit();
        temporaryCount = 0;
        committing = 0;
        if (const int signal = pendingSignal) {
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
    }
    if (!error.isEmpty())
        return Failure(error);
    return ExitWritten;
}

} // namespace

int RunCommandLine(int argc, char** argv) {
    // Before the key is read: no core file of this process, and no other
    // process of the user reading its memory.
    ForbidCoreDumps();
    // A reader of a FIFO that goes away makes a write fail, not the program end.
    std::signal(SIGPIPE, SIG_IGN);
    qInstallMessageHandler(QtMessage);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    try {
        QCoreApplication application(argc, argv);
        application.setApplicationName(QStringLiteral("kolvane"));
        application.setApplicationVersion(QStringLiteral(KOLVANE_VERSION));
        // The parser's own headings and errors in German.
        QTranslator qtTexts;
        InstallGermanQtTexts(qtTexts);

        Request request = ParseRequest(arguments);
        HideKey(argc, argv, arguments);
        if (const auto* text = std::get_if<TextRequest>(&request)) {
            Say(stdout, text->Text);
            return ExitWritten;
        }
        if (const auto* usage = std::get_if<UsageError>(&request))
            return UsageFailure(usage->Why);
        return RunPictures(std::get<PictureRequest>(request));
    } catch (const XNoMemoryForPicture& e) {
        return Failure(NoMemoryText(e.Size));
    } catch (const std::bad_alloc&) {
        return Failure(QStringLiteral("Nicht gen\u00FCgend Arbeitsspeicher."));
    } catch (const std::exception&) {
        return Failure(QStringLiteral("Ein unerwarteter Fehler."));
    }
}
