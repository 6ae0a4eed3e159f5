#pragma once

#include "text/KeySearchRun.h"
#include "ui_KeySearch.h"

#include <QByteArray>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class QTimer;

// "Schlüssel suchen": the attacker's side of the key from key presses. From
// the first block of the last pass's plaintext and ciphertext, as someone who
// guessed the start of a letter has them, it searches for the key in the
// order in which key presses make keys likely, on every core in the
// background, and tells in a learner's words how soon it found it, or how
// much it covered. A window of its own beside the main window, not modal.
class TKeySearchForm : public QWidget, public Ui_TKeySearchForm {
    Q_OBJECT

public:
    explicit TKeySearchForm(QWidget* owner = nullptr);
    // Stops a running search.
    ~TKeySearchForm() override;

    // The known pair, from a pass's plaintext and ciphertext; earlierKey when
    // a new key is in force since that pass.
    void SetPair(const QByteArray& plaintext, const QByteArray& cipher, bool earlierKey = false);
    // A new pass: a running search stops, the result is stale, the pair is
    // the new pass's.
    void NewPass(const QByteArray& plaintext, const QByteArray& cipher);
    // A new key: a running search stops, the result is stale, and the pair
    // is the earlier key's until the next pass.
    void NewKey();

    // "Suchen" and "Abbrechen".
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    bool Searching() const { return run != nullptr; }

    // The most keys a search tries, for small cases; unlimited at first.
    void SetKeyLimit(std::uint64_t keys) { keyLimit = keys; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Poll();
    void ShowFigures(const KeySearchRun::Progress& progress);
    void ShowOutcome();
    QString Found(const std::optional<KeySearchRun::Progress>& speed) const;
    // The result's words, on the screen and for a screen reader.
    void ShowResult(const QString& text);
    // Stops a running search now, and marks its result, or the last one,
    // as stale for the reason given.
    void Stale(const QString& reason);
    void ShowPair();
    void EnableButtons();

    // The search, or after a quick hit the measurement of its speed, on a
    // block that no key gives.
    std::unique_ptr<KeySearchRun> run;
    bool measuring = false;
    struct Hit {
        std::uint64_t Rank;
        QString Key; // in hex
        std::chrono::nanoseconds After;
        std::uint64_t Tried; // by all threads until they stopped
    };
    std::optional<Hit> hit;
    std::optional<KnownBlock> first;
    std::optional<KnownBlock> second;
    bool earlierKey = false;
    std::uint64_t keyLimit = UINT64_MAX;
    QTimer* timer;
    QString result; // the words of the last result, without a note of staleness
};
