// What a stored yes/no value means, for every kind of value a column or a text can hold, and
// the typed input that agrees with it.

#include "data/engine/DatabaseError.h"
#include "data/engine/StoredTruth.h"
#include "data/engine/ValueConversion.h"

#include <QtTest>

// Checks how isStoredTrue reads every kind of QVariant a yes/no value can arrive as: no value, a
// typed null, bool, integers, floating numbers, and text in English words, digits and Chinese. It
// also checks that ValueConversion::fromText for a Boolean field gives the same reading for text
// it accepts and throws DatabaseError for text it refuses. Each slot fetches the columns of its
// matching _data table; typedText passes accepted text back through isStoredTrue so that the two
// readings cannot drift apart.
class StoredTruthTest : public QObject {
    Q_OBJECT

private slots:
    void storedValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("yes");
        QTest::newRow("no value") << QVariant() << false;
        // A QVariant typed as qlonglong but holding no value is null, and it reads as no, just as
        // an invalid QVariant does.
        QTest::newRow("null integer") << QVariant(QMetaType::fromType<qlonglong>()) << false;
        QTest::newRow("bool yes") << QVariant(true) << true;
        QTest::newRow("bool no") << QVariant(false) << false;
        QTest::newRow("stored 1") << QVariant(qlonglong(1)) << true;
        QTest::newRow("stored 0") << QVariant(qlonglong(0)) << false;
        // This is a plain int, not a qlonglong; any nonzero number reads as yes, whether -1, 1 or
        // 7.
        QTest::newRow("Jet's -1") << QVariant(-1) << true;
        QTest::newRow("other number") << QVariant(qlonglong(7)) << true;
        // Fractions count as yes, for double and float alike; only an exact zero, as in the next
        // row but one, reads as no.
        QTest::newRow("fraction") << QVariant(0.5) << true;
        QTest::newRow("float fraction") << QVariant(0.5f) << true;
        QTest::newRow("zero double") << QVariant(0.0) << false;
        QTest::newRow("text True") << QVariant("True") << true;
        // Letter case and surrounding blanks do not matter: " TRUE " reads as yes.
        QTest::newRow("text TRUE with blanks") << QVariant(" TRUE ") << true;
        QTest::newRow("text False") << QVariant("False") << false;
        QTest::newRow("text 1") << QVariant("1") << true;
        QTest::newRow("text -1") << QVariant("-1") << true;
        QTest::newRow("text 0") << QVariant("0") << false;
        QTest::newRow("text 是") << QVariant(QStringLiteral("是")) << true;
        QTest::newRow("text 否") << QVariant(QStringLiteral("否")) << false;
        // Empty or unknown text reads as no without any error; typedText refuses the same "maybe"
        // instead.
        QTest::newRow("empty text") << QVariant("") << false;
        QTest::newRow("nonsense text") << QVariant("maybe") << false;
    }
    void storedValue()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, yes);
        QCOMPARE(isStoredTrue(value), yes);
    }

    // Typed input for a yes/no field is read as stored text is, and nonsense is refused.
    void typedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        QTest::newRow("true") << "true" << QVariant(true);
        QTest::newRow("-1") << "-1" << QVariant(true);
        QTest::newRow("是") << QStringLiteral("是") << QVariant(true);
        QTest::newRow("FALSE") << "FALSE" << QVariant(false);
        QTest::newRow("0") << "0" << QVariant(false);
        QTest::newRow("否") << QStringLiteral("否") << QVariant(false);
        QTest::newRow("nonsense") << "maybe" << QVariant();
        // Typed input is narrower than the stored reading: a stored 7 reads as yes, but typed "2"
        // is refused.
        QTest::newRow("number 2") << "2" << QVariant();
    }
    void typedText()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        // An invalid expected value marks a row that must throw; the slot returns right after that
        // check, so no comparison follows.
        if (!expected.isValid()) {
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     ValueConversion::fromText(FieldType::Boolean, text, QStringLiteral("flag")));
            return;
        }
        const QVariant read = ValueConversion::fromText(FieldType::Boolean, text, QStringLiteral("flag"));
        QCOMPARE(read, expected);
        // Each accepted text must also give the same answer when it is read as a stored value.
        QCOMPARE(isStoredTrue(text), expected.toBool());
    }
};

QTEST_GUILESS_MAIN(StoredTruthTest)
#include "tst_storedtruth.moc"
