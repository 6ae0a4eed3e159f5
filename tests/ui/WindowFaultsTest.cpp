#include "Helpers.h"
#include "ui/Main.h"

#include <QClipboard>
#include <QRegularExpression>
#include <QTest>

#include <memory>

class WindowFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void pastingOverAMarkedTextWarnsOfNothing();
};

void WindowFaultsTest::pastingOverAMarkedTextWarnsOfNothing() {
    // The marks of the pass lie at positions of the text pasted over.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QTextCursor")));
    const auto form = ShownMainForm();
    form->Memo1->setFocus();
    QTest::keyClicks(form->Memo1, QStringLiteral("Hallo Welt 12345"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("X \U0001F600 \u4E2D \u03A9"));
    form->Memo1->paste();
    QApplication::processEvents();
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("X ? ? ?"));
}

QTEST_MAIN(WindowFaultsTest)
#include "WindowFaultsTest.moc"
