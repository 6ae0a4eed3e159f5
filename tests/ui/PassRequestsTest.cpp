#include "Helpers.h"
#include "tests/QtWarnings.h"
#include "ui/Main.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

// The window while "IDEA starten" runs: what the user asks for meanwhile
// is neither lost nor done twice.
class PassRequestsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void aCloseDuringAPassClosesWhenItEndsAndNothingRunsTwice();
};

void PassRequestsTest::aCloseDuringAPassClosesWhenItEndsAndNothingRunsTwice() {
    const auto form = ShownMainForm();
    form->Memo1->setPlainText(QString(qsizetype{1} << 20, u'x'));
    QSignalSpy clicks(form->Button1, &QPushButton::clicked);
    // A key dialog opened after the pass would block the test in its exec().
    bool keyDialog = false;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            keyDialog = true;
            modal->close();
        }
    });
    watch.start();

    // As the window system hands them over while the pass runs: another
    // click on "IDEA starten", Alt+S, and the window manager's close.
    QWindow* window = form->windowHandle();
    const QPointF button = form->Button1->mapTo(form.get(), form->Button1->rect().center());
    const QPointF global = form->mapToGlobal(button);
    QWindowSystemInterface::handleMouseEvent(window, button, global, Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(window, button, global, Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, Qt::Key_S, Qt::AltModifier,
                                           QStringLiteral("s"));
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_S, Qt::AltModifier,
                                           QStringLiteral("s"));
    QWindowSystemInterface::handleCloseEvent(window);
    form->Button1Click(form->Button1);
    QVERIFY(!form->Memo2->Bytes().isEmpty());
    QTest::qWait(300);

    QVERIFY(!form->isVisible());
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!keyDialog);
    for (QWidget* control :
         std::initializer_list<QWidget*>{form->Button1, form->Button2, form->Button3})
        QVERIFY(control->isEnabled());
    QVERIFY(!form->Memo1->isReadOnly());
}

QTEST_MAIN(PassRequestsTest)
#include "PassRequestsTest.moc"
