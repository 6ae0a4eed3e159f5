#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QString>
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
    QString Text;          // what a text event says came or went
    int Position;          // where, or the caret's place
    QString TextThere;     // the object's text at that place when it came
};

// Switches accessibility on as the platform does when a screen reader asks
// for it, and keeps what the reader would hear of descriptions, text and
// the caret.
class ScreenReader {
public:
    static inline std::vector<HeardEvent> Heard;

    static bool Listen() {
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (!platform)
            return false;
        QAccessible::installUpdateHandler(Hear);
        platform->setActive(true);
        return QAccessible::isActive();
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
    static void Hear(QAccessibleEvent* event) {
        HeardEvent heard{event->type(), event->object(), {}, {}, -1, {}};
        switch (event->type()) {
        case QAccessible::DescriptionChanged:
            if (QAccessibleInterface* object = event->accessibleInterface())
                heard.Description = object->text(QAccessible::Description);
            break;
        case QAccessible::TextInserted: {
            auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            heard.Text = inserted->textInserted();
            heard.Position = inserted->changePosition();
            if (QAccessibleInterface* object = event->accessibleInterface())
                if (QAccessibleTextInterface* text = object->textInterface())
                    heard.TextThere =
                        text->text(heard.Position, heard.Position + int(heard.Text.size()));
            break;
        }
        case QAccessible::TextRemoved: {
            auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
            heard.Text = removed->textRemoved();
            heard.Position = removed->changePosition();
            break;
        }
        case QAccessible::TextUpdated: {
            auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
            heard.Text = updated->textInserted();
            heard.Position = updated->changePosition();
            break;
        }
        case QAccessible::TextCaretMoved:
            heard.Position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
            break;
        default:
            return;
        }
        Heard.push_back(heard);
    }
};
