#pragma once

#include "Decoration.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QAbstractScrollArea;
class QObject;

// What the block marks need of a memo, whichever it is: its characters, the
// cursor and the selection, where a character lies, and the decorations drawn
// on it. Positions count the memo's characters; points and cells are in its
// viewport's coordinates.
class Memo {
public:
    virtual QAbstractScrollArea* Widget() = 0;
    const QAbstractScrollArea* Widget() const { return const_cast<Memo*>(this)->Widget(); }

    virtual qsizetype Length() const = 0;
    // The characters of range as the memo holds them, a paragraph break one.
    virtual QString Text(Span range) const = 0;
    // The characters of the lines in view, the last perhaps only in part.
    virtual Span VisibleCharacters() const = 0;
    // The character whose cell holds point, -1 for none.
    virtual qsizetype CharacterAt(QPoint point) const = 0;
    // The cell of the character at position.
    virtual QRect CharacterRect(qsizetype position) const = 0;
    // Whether every character has a cell of one width, which a bold weight
    // keeps, so that it moves no glyph.
    virtual bool FixedPitch() const = 0;

    virtual qsizetype Position() const = 0;
    virtual qsizetype Anchor() const = 0;
    // Calls moved whenever the cursor or the selection moves, and edited
    // whenever the text changes, for as long as context lives.
    virtual void Watch(QObject* context, const std::function<void()>& moved,
                       const std::function<void()>& edited) = 0;

    // Decorations in the order of their ranges, none overlapping; every
    // property of their formats is drawn.
    virtual void SetDecorations(const QList<Decoration>& decorations) = 0;
    virtual const QList<Decoration>& Decorations() const = 0;

protected:
    ~Memo() = default;
};
