#include "Helpers.h"
#include "tests/QtWarnings.h"
#include "ui/Main.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

namespace {

// What a screen reader does with each event: it asks the event for the
// object's interface and reads what the event says changed. A text event
// must be of the class its type promises, and what it says was inserted
// must be in the text at that place when it arrives.
struct Reader {
    static inline QStringList Faults;
    static inline int TextEvents = 0;

    static void Hear(QAccessibleEvent* event) {
        QAccessibleInterface* object = event->accessibleInterface();
        if (!object) {
            Faults << QStringLiteral("event %1 without an object").arg(int(event->type()));
            return;
        }
        (void)object->text(QAccessible::Name);
        (void)object->text(QAccessible::Description);
        QAccessibleTextInterface* text = object->textInterface();
        const auto expect = [&](bool ok, const char* what) {
            if (!ok)
                Faults << QStringLiteral("%1 of %2")
                              .arg(QLatin1String(what), object->text(QAccessible::Name));
        };
        QString inserted;
        int at = 0;
        switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = dynamic_cast<QAccessibleTextInsertEvent*>(event);
            expect(e != nullptr, "an insertion that is no QAccessibleTextInsertEvent");
            if (!e)
                return;
            inserted = e->textInserted();
            at = e->changePosition();
            break;
        }
        case QAccessible::TextRemoved: {
            auto* e = dynamic_cast<QAccessibleTextRemoveEvent*>(event);
            expect(e != nullptr, "a removal that is no QAccessibleTextRemoveEvent");
            if (!e)
                return;
            expect(text && e->changePosition() >= 0 &&
                       e->changePosition() <= text->characterCount(),
                   "a removal outside the text");
            ++TextEvents;
            return;
        }
        case QAccessible::TextUpdated: {
            auto* e = dynamic_cast<QAccessibleTextUpdateEvent*>(event);
            expect(e != nullptr, "an update that is no QAccessibleTextUpdateEvent");
            if (!e)
                return;
            inserted = e->textInserted();
            at = e->changePosition();
            break;
        }
        case QAccessible::TextCaretMoved: {
            auto* e = dynamic_cast<QAccessibleTextCursorEvent*>(event);
            expect(e != nullptr, "a caret move that is no QAccessibleTextCursorEvent");
            if (e && text)
                expect(e->cursorPosition() >= 0 && e->cursorPosition() <= text->characterCount(),
                       "a caret outside the text");
            return;
        }
        default:
            return;
        }
        ++TextEvents;
        expect(text != nullptr, "a text event without a text interface");
        if (text)
            expect(text->text(at, at + int(inserted.size())) == inserted,
                   "an insertion that is not in the text");
    }
};

} // namespace

// The program as a screen reader meets it: the events it hears while a
// learner works, the roles, names and descriptions it reads.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QAccessible::installUpdateHandler(Reader::Hear);
        // As when a screen reader has asked for the accessibility bus.
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
    }
    void init() {
        FailOnEveryWarning();
        Reader::Faults.clear();
        Reader::TextEvents = 0;
    }
    void cleanup() { FakeClock::Restore(); }

    void aSessionHeardAsAReaderHearsIt();
};

void AccessibilityTest::aSessionHeardAsAReaderHearsIt() {
    QVERIFY(QAccessible::isActive());
    auto form = ShownMainForm();
    // Empty, then a text, then another: each pass replaces what the memos show.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->Memo1->setFocus();
    TypeText(form->Memo1, QStringLiteral("ABCDEFGHABCDEFGH!"));
    QTest::keyClick(form->Button1, Qt::Key_I, Qt::AltModifier);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->Memo2->setFocus();
    QTest::keyClick(form->Memo2, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(form->Memo2, Qt::Key_Home, Qt::ControlModifier);
    QVERIFY2(Reader::Faults.isEmpty(), qPrintable(Reader::Faults.join(u'\n')));
    QVERIFY(Reader::TextEvents > 0);
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
