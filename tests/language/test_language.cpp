#include "common/ScriptedPrompts.h"
#include "language/QtPrompts.h"
#include "language/TextCodec.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxLayouts_data();
    void messageBoxLayouts();
    void buttonsAnswerByPositionAndClosingIsCancel_data();
    void buttonsAnswerByPositionAndClosingIsCancel();
    void languageIsReadWhenTheMessageIsShown();
    void legacyTextIsDecoded();
};

void TestLanguage::messageBoxLayouts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");

    const int en = int(UiLanguage::English), zh = int(UiLanguage::Chinese);
    QTest::newRow("OK en") << en << int(MessageLayout::Ok) << "Information"
                           << "Hello" << QStringList{"OK"};
    QTest::newRow("OK zh") << zh << int(MessageLayout::Ok) << "信息"
                           << "你好" << QStringList{"确定"};
    QTest::newRow("YesNo en") << en << int(MessageLayout::YesNo) << "Information"
                              << "Hello" << QStringList{"Yes", "No"};
    QTest::newRow("YesNo zh") << zh << int(MessageLayout::YesNo) << "信息"
                              << "你好" << QStringList{"是", "否"};
    QTest::newRow("YesNoCancel en") << en << int(MessageLayout::YesNoCancel) << "Information"
                                    << "Hello" << QStringList{"Yes", "No", "Cancel"};
    QTest::newRow("YesNoCancel zh") << zh << int(MessageLayout::YesNoCancel) << "信息"
                                    << "你好" << QStringList{"是", "否", "取消"};
}

void TestLanguage::messageBoxLayouts()
{
    QFETCH(int, language);
    QFETCH(int, layout);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);

    BilingualMessageBox box;
    // A previous message with more buttons must not leave any behind.
    box.prepare(UiLanguage::English, QStringLiteral("before"), QStringLiteral("之前"), MessageLayout::YesNoCancel);
    box.prepare(UiLanguage(language), QStringLiteral("Hello"), QStringLiteral("你好"), MessageLayout(layout));
    QCOMPARE(box.windowTitle(), caption);
    QCOMPARE(box.text(), text);
    QStringList captions;
    const QList<QPushButton*> visible = box.visibleButtons();
    for (QPushButton* button : visible)
        captions << button->text();
    QCOMPARE(captions, buttons);
    QVERIFY(visible.first()->isDefault());

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(QApplication::focusWidget(), visible.first());
    // Left to right: Button 1, 2, 3.
    for (qsizetype i = 1; i < visible.size(); ++i)
        QVERIFY(visible[i - 1]->geometry().right() < visible[i]->geometry().left());
}

void TestLanguage::buttonsAnswerByPositionAndClosingIsCancel_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("press"); // 0..2 a button, -1 closes the box
    QTest::addColumn<int>("answer");
    QTest::newRow("OK answers Yes") << int(MessageLayout::Ok) << 0 << int(Answer::Yes);
    QTest::newRow("YesNo No") << int(MessageLayout::YesNo) << 1 << int(Answer::No);
    QTest::newRow("YesNoCancel Cancel") << int(MessageLayout::YesNoCancel) << 2 << int(Answer::Cancel);
    QTest::newRow("closing YesNo") << int(MessageLayout::YesNo) << -1 << int(Answer::Cancel);
    QTest::newRow("closing OK") << int(MessageLayout::Ok) << -1 << int(Answer::Cancel);
    QTest::newRow("Enter takes button 1") << int(MessageLayout::YesNoCancel) << -2 << int(Answer::Yes);
}

void TestLanguage::buttonsAnswerByPositionAndClosingIsCancel()
{
    QFETCH(int, layout);
    QFETCH(int, press);
    QFETCH(int, answer);

    QtPrompts prompts;
    const QString look = QStringLiteral("QPushButton { color: #123456; }");
    prompts.setMessageStyleSheet(look);
    QTimer::singleShot(0, [press, look] {
        auto* box = qobject_cast<BilingualMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->styleSheet(), look);
        if (press >= 0)
            box->visibleButtons().at(press)->click();
        else if (press == -1)
            box->close();
        else
            QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(int(prompts.ShowBilingualMessage(QStringLiteral("Q"), QStringLiteral("问"), MessageLayout(layout))),
             answer);
}

void TestLanguage::languageIsReadWhenTheMessageIsShown()
{
    ScriptedPrompts prompts;
    UiLanguage current = UiLanguage::English;
    prompts.ShowBilingualMessage(QStringLiteral("a"), QStringLiteral("甲"), MessageLayout::Ok);
    prompts.setLanguageSource([&current] { return current; });
    current = UiLanguage::Chinese;
    prompts.ShowBilingualMessage(QStringLiteral("b"), QStringLiteral("乙"), MessageLayout::Ok);
    QCOMPARE(prompts.asked.at(0).language, UiLanguage::English);
    QCOMPARE(prompts.asked.at(1).language, UiLanguage::Chinese);
}

void TestLanguage::legacyTextIsDecoded()
{
    QCOMPARE(textcodec::decode("plain"), QStringLiteral("plain"));
    QCOMPARE(textcodec::decode("\xEF\xBB\xBF\xE4\xB8\xAD"), QStringLiteral("中"));
    QCOMPARE(textcodec::decode("\xD6\xD0\xCE\xC4"), QStringLiteral("中文"));
}

QTEST_MAIN(TestLanguage)
#include "test_language.moc"
