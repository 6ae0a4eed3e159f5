/*
 * Runs a search for the key behind a known pair of plaintext and ciphertext blocks and words its
 * outcome in German. SetPair stores the blocks, Button1Click starts a KeySearchRun on them, and a
 * timer calls Poll, which shows the figures and hands a finished run to ShowOutcome. Whether run
 * is set decides which controls are live and whether Escape stops the search or closes the window.
 * A quick hit is followed by a second run, marked by measuring, that serves to tell the speed.
 * Code that ends a run early calls Cancel, Wait and ShowOutcome, in that order, so that the
 * figures are read after the threads have stopped.
 */
#include "KeySearch.h"

#include "EventDispatch.h"
#include "cipher/KeyOrder.h"
#include "cipher/Wipe.h"
#include "text/Codepage.h"
#include "text/Cores.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QLocale>
#include <QShortcut>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace {

// Numbers follow German rules whatever the system's locale, to match the German sentences around
// them: 1234567 becomes 1.234.567.
const QLocale German(QLocale::German);

QString Count(std::uint64_t n) {
    return German.toString(static_cast<qulonglong>(n));
}

double SecondsOf(std::chrono::nanoseconds t) {
    return std::chrono::duration<double>(t).count();
}

QString Seconds(std::chrono::nanoseconds t) {
    const double s = SecondsOf(t);
    if (s < 0.01)
        return QStringLiteral("weniger als einer hundertstel Sekunde");
    // Two decimals below ten seconds, one from there on: 3,14 but 12,5.
    return German.toString(s, 'f', s < 10 ? 2 : 1) + QStringLiteral(" Sekunden");
}

// Takes negative numbers too, which Scientific needs for tiny shares: -30 becomes ⁻³⁰.
QString Superscript(int n) {
    static const QString digits =
        QStringLiteral("\u2070\u00B9\u00B2\u00B3\u2074\u2075\u2076\u2077\u2078\u2079");
    QString s;
    for (const QChar c : QString::number(n))
        s += c == u'-' ? QChar(0x207B) : digits[c.digitValue()];
    return s;
}

// x with three significant digits, written out in full with the German
// thousands separator: 125.000.000.000.000.000.000.000.
QString Rounded(double x) {
    if (x < 1000)
        return German.toString(x, 'f', 0);
    // The exponent is at least 3 here, so the padding below adds at least one zero. For 1234 it is
    // 3, leading is 123, and the result is 1.230.
    int exponent = static_cast<int>(std::floor(std::log10(x)));
    auto leading = static_cast<long long>(std::llround(x / std::pow(10.0, exponent - 2)));
    // Rounding can carry into a fourth digit: 99960 gives 999,6 and so 1000. Dropping a digit and
    // raising the exponent makes that 100 and 5, written 100.000.
    if (leading >= 1000) {
        leading /= 10;
        ++exponent;
    }
    QString digits = QString::number(leading) + QString(exponent - 2, u'0');
    // Working from the right keeps the places still to come valid after each insertion, and
    // stopping above 0 keeps a dot from the front.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u'.');
    return digits;
}

// x as m · 10^e, m with two decimals: 1,25 · 10²³.
QString Scientific(double x) {
    // x must be above zero, or the logarithm has no finite value; the callers rule out zero first.
    // Rounding down rather than towards zero matters below 1: 3,16 · 10⁻³⁰ has a logarithm of
    // about -29,5, which must give -30.
    int exponent = static_cast<int>(std::floor(std::log10(x)));
    double mantissa = x / std::pow(10.0, exponent);
    // A mantissa that would print as 10,00 moves up one power: 9,996 · 10⁵ becomes 1,00 · 10⁶.
    if (std::round(mantissa * 100) >= 1000) {
        mantissa /= 10;
        ++exponent;
    }
    return German.toString(mantissa, 'f', 2) + QStringLiteral(" \u00B7 10") + Superscript(exponent);
}

// Takes a share from 0 to 1. Small shares get a decimal, and those under a thousandth get words,
// so that a search that has begun is not shown as 0 %.
QString Percent(double share) {
    const double p = 100 * share;
    if (p >= 1)
        return German.toString(p, 'f', 0) + QStringLiteral(" %");
    if (p >= 0.1)
        return German.toString(p, 'f', 1) + QStringLiteral(" %");
    return QStringLiteral("weniger als 0,1 %");
}

// What the keys tried cover: the first tried places of the order.
QString Coverage(std::uint64_t tried) {
    if (tried == 0)
        return QStringLiteral("Bis dahin war noch kein Schl\u00FCssel probiert.");
    // Places count from 0, so the number of keys tried is also the place of the next key. After 33
    // keys that place has the sum 1: one key, the zero key, lies below it, and 64 keys have a
    // single pair at 1, so the share is 32 of 64, or 50 %.
    const int seconds = KeyOrder::SecondsAt(tried);
    const double below = static_cast<double>(KeyOrder::FirstWith(seconds));
    const double of = static_cast<double>(KeyOrder::KeysWith(seconds));
    const QString done = seconds == 1 ? QStringLiteral("den Null-Schl\u00FCssel")
                                      : QStringLiteral("alle Schl\u00FCssel, deren Bitpaare "
                                                       "zusammen h\u00F6chstens %1 ergeben,")
                                            .arg(seconds - 1);
    const double total = std::ldexp(1.0, 128);
    return QStringLiteral("Das sind %1 und %2 derer mit der Summe %3, zusammen etwa 2%4 der "
                          "2\u00B9\u00B2\u2078 Schl\u00FCssel, die 64 Tastendr\u00FCcke geben "
                          "k\u00F6nnen: ein Anteil von %5.")
        .arg(done, Percent((static_cast<double>(tried) - below) / of))
        .arg(seconds)
        .arg(Superscript(static_cast<int>(std::lround(std::log2(static_cast<double>(tried))))),
             Scientific(static_cast<double>(tried) / total));
}

QString KeysPerSecond(const KeySearchRun::Progress& progress) {
    return Count(static_cast<std::uint64_t>(std::llround(progress.KeysPerSecond())));
}

// How the found key compares with a random one at the search's speed, or
// why there is no speed to compare at.
QString Comparison(const std::optional<KeySearchRun::Progress>& speed) {
    if (!speed)
        return QStringLiteral("Die Geschwindigkeit f\u00FCr den Vergleich mit einem "
                              "zuf\u00E4lligen Schl\u00FCssel wird noch gemessen \u2026");
    // With no key tried the speed is zero and the division below has no meaning; a cancelled run
    // is not used as a measure either.
    if (speed->Tried == 0 || speed->State == KeySearchRun::Outcome::Cancelled)
        return QStringLiteral("Die Geschwindigkeit f\u00FCr den Vergleich mit einem "
                              "zuf\u00E4lligen Schl\u00FCssel wurde nicht mehr gemessen.");
    // At a billion keys per second this gives about 1,08 · 10²² years.
    const double years = std::ldexp(1.0, 128) / speed->KeysPerSecond() / (365.25 * 24 * 3600);
    return QStringLiteral(
               "Ein zuf\u00E4lliger Schl\u00FCssel von 128 Bit h\u00E4tte keine solche "
               "Reihenfolge. Bei derselben Geschwindigkeit (%1 Schl\u00FCssel je Sekunde) "
               "br\u00E4uchte die Suche, alle 2\u00B9\u00B2\u2078 zu probieren, etwa %2 Jahre "
               "(%3).")
        .arg(KeysPerSecond(*speed), Rounded(years), Scientific(years));
}

QString Stopped(const QString& how, const KeySearchRun::Progress& progress) {
    return QStringLiteral("%1 nach %2 Schl\u00FCsseln in %3 (%4 je Sekunde).\n\n")
               .arg(how, Count(progress.Tried), Seconds(progress.Elapsed),
                    KeysPerSecond(progress)) +
           Coverage(progress.Tried);
}

// The bytes of a block as the memos show them, control characters and the
// zero fill as a middle dot; then in hex.
QString BlockText(const std::uint8_t* bytes) {
    // Reads exactly eight bytes, one block, and so does Hex.
    QString text = Windows1252Text(reinterpret_cast<const char*>(bytes), 8);
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = QChar(0x00B7);
    return text;
}

QString Hex(const std::uint8_t* bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), 8).toHex(' ').toUpper());
}

} // namespace

TKeySearchForm::TKeySearchForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setupUi(this);
    setObjectName(QStringLiteral("KeySearchForm"));
    Label1->setText(
        QStringLiteral(
            "Wer den Anfang eines Textes err\u00E4t, die Anrede eines Briefs etwa, hat einen "
            "Block Klartext und seinen Chiffretext. Mehr braucht die Suche nicht: Sie probiert "
            "die Schl\u00FCssel, die 64 Tastendr\u00FCcke geben k\u00F6nnen, die "
            "wahrscheinlichsten zuerst (F1 im Hauptfenster erkl\u00E4rt die Reihenfolge), auf "
            "allen %1 Prozessorkernen, bis einer aus dem Klartextblock den Chiffretextblock "
            "macht.")
            .arg(UsableCores()));
    ProgressBar1->setAccessibleName(QStringLiteral("Zeit der Suche"));
    Label10->setAccessibleName(QStringLiteral("Ergebnis"));
    timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, [this] { Dispatch([this] { Poll(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button2Click(Button2); }); });
    // Escape stops a search, or closes the window when none runs.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // run is looked at when the key is pressed, so Escape also ends a speed measurement before a
    // further press closes the window.
    connect(escape, &QShortcut::activated, this, [this] {
        Dispatch([this] {
            if (run)
                Button2Click(Button2);
            else
                close();
        });
    });
    // Comes last because it fills labels that setupUi has made; with no pair yet it also leaves
    // the search button disabled.
    ShowPair();
}

TKeySearchForm::~TKeySearchForm() = default;

void TKeySearchForm::SetPair(const QByteArray& plaintext, const QByteArray& cipher,
                             bool earlierKey) {
    // Either block may be absent: without the first no search can start, without the second a hit
    // goes unconfirmed.
    first = KnownBlockOf(plaintext, cipher, 0);
    second = KnownBlockOf(plaintext, cipher, 1);
    this->earlierKey = earlierKey;
    ShowPair();
    if (Button1->isEnabled())
        Button1->setFocus();
}

void TKeySearchForm::NewPass(const QByteArray& plaintext, const QByteArray& cipher) {
    // Must come before SetPair: ShowOutcome, which Stale calls for a running search, still works
    // with the old first block.
    Stale(QStringLiteral("Veraltet: Seither gab es einen neuen Lauf, oben steht sein Paar."));
    SetPair(plaintext, cipher);
}

void TKeySearchForm::NewKey() {
    Stale(QStringLiteral("Veraltet: Seither gilt ein neuer Schl\u00FCssel."));
    // The old pair stays in view, but this flag bars a new search until SetPair is called without
    // it, as NewPass does.
    earlierKey = true;
    ShowPair();
}

void TKeySearchForm::ShowPair() {
    if (!first) {
        Label2->setText(QStringLiteral(
            "Noch kein Chiffretext. Schreiben Sie im Hauptfenster einen Text und dr\u00FCcken "
            "Sie \u201EIDEA starten\u201C: Die Suche nimmt seinen ersten Block."));
    } else {
        QString text = QStringLiteral("Klartext, erster Block: \u201E%1\u201C = %2\n"
                                      "Chiffretext, erster Block: %3\n")
                           .arg(BlockText(first->Plain), Hex(first->Plain), Hex(first->Cipher));
        text += second ? QStringLiteral("Ein Treffer wird am zweiten Block best\u00E4tigt.")
                       : QStringLiteral("Der Text hat nur diesen Block; ein Treffer wird an "
                                        "keinem zweiten best\u00E4tigt.");
        if (earlierKey)
            text += QStringLiteral("\nDieses Paar stammt vom vorigen Schl\u00FCssel. "
                                   "\u201EIDEA starten\u201C gibt eines unter dem neuen.");
        Label2->setText(text);
    }
    // Whether a search may start depends on the pair and on earlierKey, so the buttons are set
    // anew whenever either is shown.
    EnableButtons();
}

void TKeySearchForm::EnableButtons() {
    Button1->setEnabled(!run && first && !earlierKey);
    Button2->setEnabled(run != nullptr);
    // Locked during a run because ShowFigures divides by this value; a change would make the
    // progress bar jump away from the limit the run was given.
    SpinBox1->setEnabled(!run);
}

void TKeySearchForm::Button1Click(QObject* /*Sender*/) {
    // Repeats the condition of the button's enabled state, because this method is public and can
    // be called without the button.
    if (run || !first || earlierKey)
        return;
    result.clear();
    hit.reset();
    ShowResult({});
    // Stale greys the label out; a fresh search makes it live again.
    Label10->setEnabled(true);
    ProgressBar1->setValue(0);
    run = std::make_unique<KeySearchRun>(
        *first, second, KeySearchRun::Limits{std::chrono::seconds(SpinBox1->value()), keyLimit});
    timer->start();
    EnableButtons();
    // Button1 has just been disabled. Focus can move here only after EnableButtons has enabled
    // this button.
    Button2->setFocus();
    // Shows the first figures at once instead of after the timer's first interval.
    ShowFigures(run->Now());
}

void TKeySearchForm::Button2Click(QObject* /*Sender*/) {
    if (!run)
        return;
    // The threads stop within a few milliseconds.
    run->Cancel();
    run->Wait();
    ShowOutcome();
}

void TKeySearchForm::Poll() {
    if (!run)
        return;
    const KeySearchRun::Progress progress = run->Now();
    // During a measurement the labels keep the figures of the search itself, which the
    // measurement's own count and time would overwrite.
    if (!measuring)
        ShowFigures(progress);
    if (progress.State != KeySearchRun::Outcome::Running)
        ShowOutcome();
}

void TKeySearchForm::ShowFigures(const KeySearchRun::Progress& progress) {
    Label5->setText(Count(progress.Tried));
    Label7->setText(progress.Tried == 0 ? QStringLiteral("\u2013") : KeysPerSecond(progress));
    Label9->setText(German.toString(SecondsOf(progress.Elapsed), 'f', 1) + QStringLiteral(" s"));
    // 15 seconds of a limit of 60 put the bar at a quarter. The share is capped at 1 for a run
    // that overshoots its time, and NotFound fills the bar whatever the clock says.
    const double share = SecondsOf(progress.Elapsed) / SpinBox1->value();
    ProgressBar1->setValue(progress.State == KeySearchRun::Outcome::NotFound
                               ? ProgressBar1->maximum()
                               : static_cast<int>(std::min(1.0, share) * ProgressBar1->maximum()));
}

// Needs a run. It is called once for an ordinary search and twice for a quick hit: first to word
// the hit and start the measurement, then to complete the text with the speed.
void TKeySearchForm::ShowOutcome() {
    const KeySearchRun::Progress progress = run->Now();
    if (measuring) {
        measuring = false;
        if (progress.Tried > 0)
            Label7->setText(KeysPerSecond(progress));
        // Uses hit, saved when the key was found, since run is now the measurement and knows
        // nothing of that key.
        result = Found(progress);
    } else {
        ShowFigures(progress);
        switch (progress.State) {
        case KeySearchRun::Outcome::Found: {
            std::uint8_t key[16];
            run->FoundKey(key);
            QString hex = QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(key), sizeof key).toHex());
            // The raw bytes are no longer needed once the hex text is made.
            Wipe(key, sizeof key);
            // Groups the 32 digits in fours from the right, with blanks at 28, 24 and so on down
            // to 4.
            for (qsizetype at = hex.size() - 4; at > 0; at -= 4)
                hex.insert(at, u' ');
            // Everything Found needs is taken from run here, because starting the measurement
            // replaces it.
            hit = Hit{run->FoundRank(), hex, run->FoundAfter(), progress.Tried};
            if (progress.Elapsed < std::chrono::seconds(1)) {
                // Too short to tell the speed of the search: half a second
                // more on the block with one bit changed, which no key of the
                // first billions gives.
                KnownBlock none = *first;
                none.Cipher[0] ^= 1;
                // No second block is given, and the key limit is lifted so that a small keyLimit
                // cannot cut the measurement short; time alone bounds it.
                run = std::make_unique<KeySearchRun>(
                    none, std::nullopt,
                    KeySearchRun::Limits{std::chrono::milliseconds(500), UINT64_MAX});
                measuring = true;
                result = Found(std::nullopt);
                ShowResult(result);
                // Leaves the timer running and run set, so that Poll brings the measurement back
                // here when it ends and Button2 can still stop it.
                return;
            }
            result = Found(progress);
            break;
        }
        case KeySearchRun::Outcome::NotFound:
            result = Stopped(QStringLiteral("Nicht gefunden"), progress) +
                     QStringLiteral(" Der Schl\u00FCssel kommt sp\u00E4ter in der Reihenfolge: In "
                                    "ihm steckt mehr Zufall, als die Suche in dieser Zeit "
                                    "erreicht.");
            break;
        case KeySearchRun::Outcome::Cancelled:
        case KeySearchRun::Outcome::Running:
            result = Stopped(QStringLiteral("Abgebrochen"), progress);
            break;
        }
    }
    ShowResult(result);
    timer->stop();
    // Must precede EnableButtons, which takes a set run for a search still going.
    run.reset();
    EnableButtons();
    if (Button1->isEnabled())
        Button1->setFocus();
}

// Needs hit to be set. An empty speed means that it is still being measured. Rank counts from 0,
// so the zero key at rank 0 is worded as place 1.
QString TKeySearchForm::Found(const std::optional<KeySearchRun::Progress>& speed) const {
    const int bits = static_cast<int>(std::lround(KeyOrder::StrengthBits(hit->Rank)));
    return QStringLiteral("Gefunden nach %1 Schl\u00FCsseln in %2 (nebeneinander probierten "
                          "die Kerne bis zum Halt %3).\n"
                          "Der Schl\u00FCssel: %4\n\n"
                          "Er steht an Platz %1 der Reihenfolge, in der Tastendr\u00FCcke "
                          "Schl\u00FCssel wahrscheinlich machen. Damit ist er so viel wert wie "
                          "etwa %5 Bit statt 128.\n\n")
               .arg(Count(hit->Rank + 1), Seconds(hit->After), Count(hit->Tried), hit->Key)
               .arg(bits) +
           Comparison(speed);
}

void TKeySearchForm::ShowResult(const QString& text) {
    Label10->setText(text);
    // A label's name is all a screen reader reads of it; this one's is
    // "Ergebnis", so its words go into the description.
    Label10->setAccessibleDescription(text);
}

void TKeySearchForm::Stale(const QString& reason) {
    if (run) {
        run->Cancel();
        run->Wait();
        ShowOutcome();
        // The note goes to the label and not into result, so notes do not pile up: a new key
        // followed by a new pass leaves the later reason alone above the old words.
        ShowResult(reason + QStringLiteral(" Die Suche wurde darum angehalten.\n\n") + result);
    } else if (!result.isEmpty()) {
        ShowResult(reason + QStringLiteral("\n\n") + result);
    }
    Label10->setEnabled(false);
}

void TKeySearchForm::closeEvent(QCloseEvent* event) {
    if (run) {
        run->Cancel();
        run->Wait();
        // The outcome is worded before the window goes, so that it can be read when the main
        // window shows this form again.
        ShowOutcome();
    }
    QWidget::closeEvent(event);
}
