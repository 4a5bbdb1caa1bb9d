// Positions and selected text through an edit: what comes after it moves with the text, what
// it removed goes to where it was, and the text once selected stays as it was selected.
#include "text/SelectedText.h"
#include "text/TextDocument.h"

#include <QTest>

using text::Position;

namespace {

// Hands every change of the document to the selected text, as the view does.
struct Following : text::TextObserver {
    Following(text::TextDocument& d, text::SelectedText& s) : document(d), selected(s) { document.AddObserver(this); }
    ~Following() override { document.RemoveObserver(this); }
    void TextChanged(const text::TextChange& change) override { selected.Follow(change); }
    void TextLoaded() override { selected.Lose(); }
    text::TextDocument& document;
    text::SelectedText& selected;
};

} // namespace

class TestFollow : public QObject {
    Q_OBJECT

private slots:
    void positions_data()
    {
        // "0123456789" with one edit: at, removed, inserted; positions before and after it.
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("an insertion pushes the place it is made")
            << 4 << 0 << 3 << QList<int>{0, 3, 4, 5} << QList<int>{0, 3, 7, 8};
        QTest::newRow("what was removed goes to its start")
            << 4 << 2 << 3 << QList<int>{3, 4, 5, 6, 7} << QList<int>{3, 4, 4, 7, 8};
        QTest::newRow("a deletion pulls what follows")
            << 2 << 5 << 0 << QList<int>{1, 2, 6, 7, 10} << QList<int>{1, 2, 2, 2, 5};
    }

    void positions()
    {
        QFETCH(int, at);
        QFETCH(int, removed);
        QFETCH(int, inserted);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        const std::string bytes(size_t(inserted), 'x');
        const text::TextChange change{at, removed, inserted,
                                      std::string_view("0123456789").substr(size_t(at), size_t(removed)), bytes};
        QList<int> got;
        for (int pos : before)
            got.append(int(text::FollowChange(pos, change)));
        QCOMPARE(got, after);
    }

    void selectedText_data()
    {
        // "abcdefghij" with "def" (3..6) selected, then one edit.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("inserted");
        QTest::newRow("before it") << 0 << 1 << QByteArray("XY");
        QTest::newRow("typed at its start") << 3 << 3 << QByteArray("Z");
        QTest::newRow("typed at its end") << 6 << 6 << QByteArray("Z");
        QTest::newRow("after it") << 7 << 9 << QByteArray();
        QTest::newRow("inside it") << 4 << 5 << QByteArray("Q");
        QTest::newRow("over its start") << 2 << 4 << QByteArray();
        QTest::newRow("over its end") << 5 << 8 << QByteArray("\r\n");
        QTest::newRow("over all of it") << 0 << 10 << QByteArray("new");
    }

    void selectedText()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QByteArray, inserted);
        text::TextDocument document;
        document.Load("abcdefghij");
        text::SelectedText selected(document, 3, 6);
        Following following(document, selected);
        document.Replace(from, to, inserted.toStdString());
        QCOMPARE(selected.Bytes(), std::string("def"));
        // And once more, after an edit before it.
        document.Insert(0, "<<");
        QCOMPARE(selected.Bytes(), std::string("def"));
    }

    // Deleted in a run the document hands over: the selection reads it there, then as before.
    void selectedTextInALargeRemovedRun()
    {
        std::string text;
        for (int i = 0; text.size() < (3u << 20); ++i)
            text += "line " + std::to_string(i) + "\r\n";
        text::TextDocument document;
        document.Load(text);
        const Position from = 1000;
        const Position to = Position(text.size()) - 1000;
        text::SelectedText selected(document, from, to);
        Following following(document, selected);
        document.Erase(10, document.Length() - 10);
        document.Insert(5, "new");
        const std::string was = text.substr(size_t(from), size_t(to - from));
        QVERIFY(selected.Bytes() == was);
        document.Load("another text");
        QVERIFY(selected.Bytes() == was);
    }

    void selectedTextGoneOrKept()
    {
        auto document = std::make_unique<text::TextDocument>();
        document->Load("abcdefghij");
        text::SelectedText selected(*document, 3, 6);
        selected.Keep();
        document.reset();
        QCOMPARE(selected.Bytes(), std::string("def"));

        text::TextDocument loaded;
        loaded.Load("abcdefghij");
        text::SelectedText lost(loaded, 3, 6);
        Following following(loaded, lost);
        loaded.Load("another text");
        QCOMPARE(lost.Bytes(), std::string());
    }
};

QTEST_GUILESS_MAIN(TestFollow)
#include "tst_text_follow.moc"
