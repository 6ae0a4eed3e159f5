#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QString>
#include <QStringList>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <vector>

// What a screen reader heard: the kind of each event, its object and what
// the event or the object said at that moment.
struct HeardEvent {
    QAccessible::Event Type;
    const QObject* Object; // may be gone since: to compare only
    QString Description;   // of a description change
    QString Name;          // of a name change
    bool Focused;          // whether the object had the focus
    QString Text;          // what a text event says came or went
    int Position;          // where, or the caret's place
    QString TextThere;     // the object's text at that place when it came
};

// Switches accessibility on as the platform does when a screen reader asks
// for it, and does with each event what a reader does: asks it for its
// object, reads what it says changed. A text event must be of the class its
// type promises (the AT-SPI bridge casts to it), and what it says came must
// be in the text at that place; Faults lists every event that breaks this.
class ScreenReader {
public:
    static inline std::vector<HeardEvent> Heard;
    static inline QStringList Faults;

    static bool Listen() {
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (!platform)
            return false;
        QAccessible::installUpdateHandler(Hear);
        platform->setActive(true);
        return QAccessible::isActive();
    }

    static void Forget() {
        Heard.clear();
        Faults.clear();
    }

    // What was heard of object, of one kind.
    static std::vector<HeardEvent> Of(const QObject* object, QAccessible::Event type) {
        std::vector<HeardEvent> found;
        for (const HeardEvent& e : Heard)
            if (e.Object == object && e.Type == type)
                found.push_back(e);
        return found;
    }

private:
    template <class Event> static Event* As(QAccessibleEvent* event, const char* kind) {
        auto* typed = dynamic_cast<Event*>(event);
        if (!typed)
            Faults << QStringLiteral("%1 of %2 is not its class")
                          .arg(QLatin1String(kind), NameOf(event));
        return typed;
    }

    static QString NameOf(QAccessibleEvent* event) {
        QAccessibleInterface* object = event->accessibleInterface();
        return object ? object->text(QAccessible::Name) : QStringLiteral("(no object)");
    }

    static void Hear(QAccessibleEvent* event) {
        QAccessibleInterface* object = event->accessibleInterface();
        if (!object) {
            Faults << QStringLiteral("event %1 without an object").arg(int(event->type()));
            return;
        }
        HeardEvent heard{
            event->type(), event->object(), {}, {}, object->state().focused != 0, {}, -1, {}};
        QAccessibleTextInterface* text = object->textInterface();
        switch (event->type()) {
        case QAccessible::DescriptionChanged:
            heard.Description = object->text(QAccessible::Description);
            break;
        case QAccessible::NameChanged:
            heard.Name = object->text(QAccessible::Name);
            break;
        case QAccessible::TextInserted: {
            auto* inserted = As<QAccessibleTextInsertEvent>(event, "an insertion");
            if (!inserted)
                return;
            heard.Text = inserted->textInserted();
            heard.Position = inserted->changePosition();
            break;
        }
        case QAccessible::TextRemoved: {
            auto* removed = As<QAccessibleTextRemoveEvent>(event, "a removal");
            if (!removed)
                return;
            heard.Text = removed->textRemoved();
            heard.Position = removed->changePosition();
            if (!text || heard.Position < 0 || heard.Position > text->characterCount())
                Faults << QStringLiteral("a removal outside the text of %1").arg(NameOf(event));
            break;
        }
        case QAccessible::TextUpdated: {
            auto* updated = As<QAccessibleTextUpdateEvent>(event, "an update");
            if (!updated)
                return;
            heard.Text = updated->textInserted();
            heard.Position = updated->changePosition();
            break;
        }
        case QAccessible::TextCaretMoved: {
            auto* moved = As<QAccessibleTextCursorEvent>(event, "a caret move");
            if (!moved)
                return;
            heard.Position = moved->cursorPosition();
            if (text && (heard.Position < 0 || heard.Position > text->characterCount()))
                Faults << QStringLiteral("a caret outside the text of %1").arg(NameOf(event));
            break;
        }
        default:
            return;
        }
        if (event->type() == QAccessible::TextInserted ||
            event->type() == QAccessible::TextUpdated) {
            if (!text)
                Faults << QStringLiteral("a text event without text of %1").arg(NameOf(event));
            else
                heard.TextThere =
                    text->text(heard.Position, heard.Position + int(heard.Text.size()));
            if (heard.TextThere != heard.Text)
                Faults << QStringLiteral("an insertion not in the text of %1").arg(NameOf(event));
        }
        Heard.push_back(heard);
    }
};
