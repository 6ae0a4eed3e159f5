/*
 * Takes memo text through the whole pass: MemoBytes turns it into windows-1252 bytes, Pass
 * enciphers and deciphers them under an engine's key, HexGroups shows the ciphertext, and MemoText
 * brings the deciphered text back to memo form. The helpers HexText, Windows1252Text and
 * DecipheredText are also checked alone, at their edge lengths and byte values. Expected hex comes
 * from HexOf and ExpectedHex, and expected text from Qt's own converter, rather than from the
 * functions under test.
 */
#include "text/Pass.h"
#include "Expected.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/QtWarnings.h"
#include "text/Codepage.h"

#include <QStringDecoder>
#include <QTest>

// The pass without any widget: memo text to bytes, bytes to hex and back.
class PassTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void hexTextHasOneGroupPerByte();
    void passShowsCiphertextAndPlaintext_data();
    void passShowsCiphertextAndPlaintext();
    void equalBlocksGiveEqualHex();
    void hexTextOfEveryLength();
    void passUnderAnotherKey();
    void memoBytes_data();
    void memoBytes();
    void decodingAgreesWithQtsConverter();
    void decipheredTextEndsAtTheFirstZero();
    void everyCharacterOfTheCodePageComesBack();
};

void PassTest::hexTextHasOneGroupPerByte() {
    IDEACipher cipher;
    cipher.Allocate(256);
    for (int v = 0; v < 256; ++v)
        cipher.Buf[v] = static_cast<std::uint8_t>(v);
    QCOMPARE(HexText(cipher.Buf, 256), QString::fromLatin1(HexOf(cipher.Buf, 256)));

    // The same cipher object is allocated anew with a smaller size, so the hex must follow the
    // length passed in and not the 256 bytes of before.
    cipher.Allocate(3);
    cipher.Buf[0] = 10;
    cipher.Buf[1] = 255;
    cipher.Buf[2] = 0;
    // Every group is five characters, two digits in capitals and a space, and the last group keeps
    // its space too.
    QCOMPARE(HexText(cipher.Buf, 3), QStringLiteral("0x0A 0xFF 0x00 "));

    cipher.Allocate(0);
    QCOMPARE(HexText(cipher.Buf, 0), QString());
}

void PassTest::hexTextOfEveryLength() {
    IDEACipher cipher;
    for (std::uint32_t n = 0; n <= 70; ++n) {
        cipher.Allocate(n);
        // Adding n shifts the values with each length, so bytes left from the previous round would
        // not match. As 37 is odd, no value repeats within one buffer.
        for (std::uint32_t i = 0; i < n; ++i)
            cipher.Buf[i] = static_cast<std::uint8_t>(i * 37 + n);
        QCOMPARE(HexText(cipher.Buf, n), QString::fromLatin1(HexOf(cipher.Buf, n)));
    }
}

void PassTest::passShowsCiphertextAndPlaintext_data() {
    QTest::addColumn<QString>("memo");
    // The number of ciphertext bytes: the memo's bytes rounded up to whole blocks of eight. Nine
    // characters need 16, while an empty memo gets no block at all.
    QTest::addColumn<int>("groups");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("one character") << QStringLiteral("A") << 8;
    QTest::newRow("one block") << QStringLiteral("ABCDEFGH") << 8;
    QTest::newRow("nine characters") << QStringLiteral("ABCDEFGHI") << 16;
    QTest::newRow("two blocks") << QStringLiteral("ABCDEFGHIJKLMNOP") << 16;
    // 7 + 2 + 7 = 16 bytes, two blocks without any fill.
    QTest::newRow("two lines, CR LF counts two") << QStringLiteral("Zeile 1\nZeile 2") << 16;
    QTest::newRow("u umlaut") << QStringLiteral("\u00FC") << 8;
    QTest::newRow("bytes below 16") << QStringLiteral("\x01\x02\t\x0F") << 8;
}

void PassTest::passShowsCiphertextAndPlaintext() {
    QFETCH(QString, memo);
    QFETCH(int, groups);
    IDEAKey key;
    IDEAEngine engine(&key);
    const QByteArray plaintext = MemoBytes(memo);

    const Pass pass(engine, plaintext);
    const QString hex = HexGroups(pass.CipherBytes());
    QCOMPARE(hex.size(), 5 * groups);
    QCOMPARE(hex, ExpectedHex(plaintext, key));
    // The memo has bare line feeds while the bytes carry CR LF, so MemoText must undo what
    // MemoBytes added, and the zero fill must be gone.
    QCOMPARE(MemoText(pass.Deciphered()), memo);
    // Nothing carries over from one pass to the next.
    QCOMPARE(HexGroups(Pass(engine, plaintext).CipherBytes()), hex);
}

void PassTest::equalBlocksGiveEqualHex() {
    IDEAKey key;
    IDEAEngine engine(&key);
    // Two blocks of the same eight bytes. Each is enciphered without regard to its neighbour, so
    // both halves of the hex, 8 * 5 = 40 characters each, must agree.
    const QString hex = HexGroups(Pass(engine, QByteArray(16, 'x')).CipherBytes());
    QCOMPARE(hex.size(), 80);
    QCOMPARE(hex.left(40), hex.right(40));
}

void PassTest::passUnderAnotherKey() {
    // Left as constructed, to show that the pass does not simply give the ciphertext of a fresh
    // key.
    IDEAKey zero;
    IDEAKey key;
    for (int i = 0; i < 16; ++i)
        key.UserKey[i] = static_cast<std::uint8_t>(0x11 * i);
    // The engine works with subkeys; without this call the new UserKey bytes would have no effect
    // on the ciphertext.
    key.ExpandKey();
    IDEAEngine engine(&key);
    const QByteArray plaintext = MemoBytes(QStringLiteral("Geheime Nachricht"));
    const Pass pass(engine, plaintext);
    QCOMPARE(HexGroups(pass.CipherBytes()), ExpectedHex(plaintext, key));
    QVERIFY(HexGroups(pass.CipherBytes()) != ExpectedHex(plaintext, zero));
    QCOMPARE(pass.Deciphered(), QStringLiteral("Geheime Nachricht"));
}

void PassTest::memoBytes_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("u umlaut is one byte") << QStringLiteral("\u00FC") << QByteArray("\xFC");
    QTest::newRow("line break is CR LF") << QStringLiteral("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("raw text separators")
        << QStringLiteral("a\u2029b\u2028c") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("euro sign and dagger")
        << QStringLiteral("\u20AC\u2020") << QByteArray("\x80\x86");
    // The literal is split because a hex escape takes every hex digit that follows: "\xA0b" would
    // be read as one number.
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b")
                                    << QByteArray("a\xA0"
                                                  "b");
    // U+0080 counts as outside too, since byte 0x80 stands for the euro sign in this code page.
    QTest::newRow("outside the code page")
        << QStringLiteral("\u0151\u4E00\u0080") << QByteArray("???");
    QTest::newRow("a surrogate pair is one character")
        << QString::fromUtf16(u"x\U0001F600y") << QByteArray("x?y");
    QTest::newRow("a lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    // The length is given because the string would otherwise end at its NUL.
    QTest::newRow("NUL never enters") << QString::fromUtf16(u"a\u0000b", 3) << QByteArray("ab");
}

void PassTest::memoBytes() {
    QFETCH(QString, memo);
    QFETCH(QByteArray, bytes);
    QCOMPARE(MemoBytes(memo), bytes);
}

void PassTest::decodingAgreesWithQtsConverter() {
    QStringDecoder decoder("windows-1252");
    QVERIFY(decoder.isValid());
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString expected = decoder.decode(all);
    // Every offset within a word, so that the word-at-a-time search for the
    // bytes 0x80 to 0x9F misses none of them.
    for (int shift = 0; shift < 16; ++shift) {
        const QByteArray bytes = QByteArray(shift, 'a') + all;
        QCOMPARE(Windows1252Text(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 QString(shift, u'a') + expected);
    }
}

void PassTest::decipheredTextEndsAtTheFirstZero() {
    // The length is passed along with the bytes, as the zero inside would cut short anything that
    // measured the string itself.
    QCOMPARE(DecipheredText("AB\0C\0\0\0\0", 8), QStringLiteral("AB"));
    QCOMPARE(DecipheredText("ABCDEFGH", 8), QStringLiteral("ABCDEFGH"));
    QCOMPARE(DecipheredText("\0BCDEFGH", 8), QString());
    QCOMPARE(DecipheredText("", 0), QString());
}

void PassTest::everyCharacterOfTheCodePageComesBack() {
    QStringDecoder decoder("windows-1252");
    QByteArray all;
    // Zero is left out because it ends the deciphered text, and CR because MemoBytes puts one
    // before each line feed itself.
    for (int b = 1; b < 256; ++b)
        if (b != '\r')
            all.append(static_cast<char>(b));
    const QString memo = decoder.decode(all);
    IDEAKey key;
    IDEAEngine engine(&key);
    const QByteArray bytes = MemoBytes(memo);
    // replace() changes the array it is called on, hence the copy of all.
    QCOMPARE(bytes, QByteArray(all).replace("\n", "\r\n"));
    QCOMPARE(MemoText(Pass(engine, bytes).Deciphered()), memo);
}

QTEST_APPLESS_MAIN(PassTest)
#include "PassTest.moc"
