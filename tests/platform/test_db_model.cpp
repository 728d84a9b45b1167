// The grid model and the data-aware field links over a Query, against the
// real server, with offscreen widgets.
#include "platform/db/Connection.h"
#include "platform/db/FieldLink.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>
#include "tests/support/TestText.h"

using namespace platform::db;

namespace {

class ModelTest : public testsupport::ConnectedSuite<ModelTest> {
public:
    static QString databaseName() { return QStringLiteral("t_db_model"); }
    static void prepareDatabase()
    {
        // Created once for the suite; SetUp refills the rows before each test.
        sql(R"(
            create table lokal (
              kod integer primary key, nazwa varchar(40), aktywny smallint,
              typ integer, data date, uwagi text, czynsz numeric(10,2));)");
    }

protected:
    void SetUp() override
    {
        ConnectedSuite::SetUp();
        if (IsSkipped())
            return;
        // Row 1 has every column filled and row 2 has nulls, giving both cases to every test.
        sql(R"(
            truncate lokal;
            insert into lokal values
              (1, 'Lokal A', 1, 2, '2023-03-01', 'pierwszy', 1200.50),
              (2, 'Lokal B', 0, 1, null, null, null);)");
    }

    // Reads the column expression for row 1 through a fresh Query, so it shows what the server
    // holds rather than the dataset's copy.
    QString stored(const QString &column)
    {
        Query q(&db);
        q.setSql("select " + column + " from lokal where kod = 1");
        q.open();
        return q.field(0).toString();
    }
};

TEST_F(ModelTest, modelShowsAHundredThousandRows)
{
    Query q(&db);
    QueryModel model(&q);
    // A hundred thousand rows with integer, text, numeric, date and all-null columns.
    q.setSql("select g as kod, 'lokal ' || g as opis, g * 0.01 as kwota, "
             "date '2024-01-01' + g % 30 as data, null::text as puste "
             "from generate_series(1, 100000) g");
    q.open();
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "opis");
    EXPECT_EQ(model.data(model.index(99999, 1)).toString(), "lokal 100000");
    // Row 9 is g = 10, so 10 * 0.01 = 0.10, shown as "0,10".
    EXPECT_EQ(model.data(model.index(9, 2)).toString(), "0,10"); // the decimal comma
    // Row 0 is g = 1, and 1 % 30 = 1, giving 2024-01-02.
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "2024-01-02");
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), "");

    // setColumns picks query columns by name without regard to case, in the order given and under
    // the given headers.
    model.setColumns({{"OPIS", "Opis"}, {"kod", "Kod"}});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Opis");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "3");

    q.close();
    // Closing the query leaves the model with no rows.
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelTest, modelFollowsEditsAndTheViewFollowsTheRecord)
{
    Query q(&db);
    q.setSql("select kod, nazwa from lokal order by kod");
    q.setUpdateTable("lokal");
    QueryModel model(&q);
    QTableView view;
    // bindView ties the view's current row and the query's record together in both directions.
    model.bindView(&view);
    q.open();
    EXPECT_EQ(view.currentIndex().row(), 0);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    q.edit();
    // Setting a field in Edit state emits exactly one dataChanged, and the model shows the new
    // value at once.
    q.field("nazwa").setValue("Zmieniony");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Zmieniony");
    q.cancel();
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Lokal A");

    // append adds a row at the end and makes it current; cancel removes it and the view falls back
    // to the last remaining row.
    q.append();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(view.currentIndex().row(), 2);
    q.cancel();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(view.currentIndex().row(), 1);

    view.setCurrentIndex(model.index(0, 1));
    // recNo counts from 1, so view row 0 is record 1.
    EXPECT_EQ(q.recNo(), 1);
    q.next();
    EXPECT_EQ(view.currentIndex().row(), 1);
}

// A grid shows one decimal separator, the comma, whether or not a number
// column has a format of its own; dates show as dates.
TEST_F(ModelTest, gridNumbersShowTheDecimalCommaWithOrWithoutAFormat)
{
    Query q(&db);
    // The same amount comes as numeric with a format, numeric without one and float8, beside a
    // date and a text that contains a point.
    q.setSql("select kod, czynsz, czynsz as bez_formatu, czynsz::float8 as przyblizony, data,"
             " nazwa || ' 1.5' as tekst from lokal order by kod");
    q.setDisplayFormat("czynsz", "0.00");
    QueryModel model(&q);
    q.open();
    const auto tekst = [&model](int column) { return model.data(model.index(0, column)).toString(); };
    EXPECT_EQ(tekst(1), "1200,50");
    EXPECT_EQ(tekst(2), "1200,50");
    // The float8 value has no trailing zero, so 1200.5 shows as "1200,5".
    EXPECT_EQ(tekst(3), "1200,5");
    EXPECT_EQ(tekst(4), "2023-03-01");
    EXPECT_EQ(tekst(5), "Lokal A 1.5") << "a text keeps its points";
    EXPECT_EQ(q.field("bez_formatu").toString(), "1200.50") << "the value itself stays exact";
    // Numbers to the right, exact ones too; texts and dates as the view puts them.
    const auto doPrawej = [&model](int column) {
        return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight);
    };
    // Columns 0 to 3 are numbers, kod among them, and each must be right-aligned.
    for (int column : {0, 1, 2, 3})
        EXPECT_TRUE(doPrawej(column)) << column;
    for (int column : {4, 5})
        EXPECT_FALSE(doPrawej(column)) << column;
}

// A form computes amounts for its grid and sets them as text: the grid still
// puts them to the right, a computed code or share stays where texts go. An
// amount declared a number shows the decimal comma as the stored ones do.
TEST_F(ModelTest, computedAmountsGoToTheRight)
{
    Query q(&db);
    q.setSql("select kod, nazwa from lokal order by kod");
    // These calculated fields take the default kind; only cCzynsz is declared a number.
    for (const char *pole : {"cBrutto", "cUjemna", "cTysiace", "cKod", "cUdzial", "cZnacznik"})
        q.addCalcField(pole);
    q.addCalcField("cCzynsz", Query::CalcKind::Number);
    q.OnCalcFields = [](Query &self) {
        self.field("cCzynsz").setValue(QStringLiteral("595.04"));
        self.field("cBrutto").setValue(QStringLiteral("1476,62"));
        self.field("cUjemna").setValue(QStringLiteral("-0.50"));
        self.field("cTysiace").setValue(QStringLiteral("12 345,00"));
        self.field("cKod").setValue(QStringLiteral("0001"));
        self.field("cUdzial").setValue(QStringLiteral("1/2"));
        self.field("cZnacznik").setValue(QStringLiteral("1,5 ha!"));
    };
    QueryModel model(&q);
    model.setColumns({{"nazwa", "Nazwa"}, {"cBrutto", "Opłata brutto"}, {"cUjemna", "Różnica"},
                      {"cTysiace", "Razem"}, {"cKod", "Obręb"}, {"cUdzial", "Udział"}, {"cZnacznik", "Uwaga"}});
    q.open();
    const auto doPrawej = [&model](int column) {
        return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight);
    };
    // Columns 1 to 3 hold amounts typed with a comma, a sign or a thousands space and go to the
    // right; "0001", "1/2" and "1,5 ha!" and the name do not.
    for (int column : {1, 2, 3})
        EXPECT_TRUE(doPrawej(column)) << column;
    for (int column : {0, 4, 5, 6})
        EXPECT_FALSE(doPrawej(column)) << column;

    // The number-kind field set as "595.04" shows "595,04" in the grid and in displayText, and
    // goes to the right.
    model.setColumns({{"cCzynsz", "Czynsz dzierż."}, {"cKod", "Obręb"}});
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "595,04");
    EXPECT_TRUE(doPrawej(0));
    EXPECT_EQ(q.field("cCzynsz").displayText(), "595,04");
    EXPECT_EQ(q.value("cCzynsz").toString(), "595.04") << "the value itself stays exact";
    // The text field keeps its leading zeros.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "0001");
}

TEST_F(ModelTest, linksShowTheRecordAndWriteUserEdits)
{
    Query q(&db);
    q.setSql("select * from lokal order by kod");
    q.setUpdateTable("lokal");
    QWidget form;
    auto *nazwa = new QLineEdit(&form);
    auto *aktywny = new QCheckBox(&form);
    auto *typ = new QComboBox(&form);
    typ->addItem("mieszkalny", 1);
    typ->addItem("użytkowy", 2);
    auto *data = new QDateEdit(&form);
    // The minimum date with a blank special text is how the date edit shows a null date.
    data->setMinimumDate(QDate(1900, 1, 1));
    data->setSpecialValueText(" ");
    auto *uwagi = new QPlainTextEdit(&form);
    auto *czynsz = new QLineEdit(&form);
    new FieldLink(&q, "nazwa", nazwa);
    new FieldLink(&q, "aktywny", aktywny);
    new FieldLink(&q, "typ", typ);
    new FieldLink(&q, "data", data);
    new FieldLink(&q, "uwagi", uwagi);
    auto *czynszLink = new FieldLink(&q, "czynsz", czynsz);
    // A read-only link shows the field but writes nothing back to it.
    czynszLink->setReadOnly(true);

    q.open();
    EXPECT_EQ(nazwa->text(), "Lokal A");
    EXPECT_TRUE(aktywny->isChecked());
    // typ holds 2, so the item whose data is 2 is selected.
    EXPECT_EQ(typ->currentText(), QString::fromUtf8("użytkowy"));
    EXPECT_EQ(data->date(), QDate(2023, 3, 1));
    EXPECT_EQ(uwagi->toPlainText(), "pierwszy");
    // A line edit shows the raw value "1200.50", not the decimal comma, because czynsz has no
    // format here.
    EXPECT_EQ(czynsz->text(), "1200.50");

    q.next();
    EXPECT_EQ(nazwa->text(), "Lokal B");
    EXPECT_FALSE(aktywny->isChecked());
    EXPECT_EQ(typ->currentIndex(), 0);
    EXPECT_EQ(data->date(), data->minimumDate()); // null
    EXPECT_EQ(uwagi->toPlainText(), "");
    // Filling the widgets on a scroll does not count as a user edit, so the query stays in Browse.
    EXPECT_EQ(q.state(), DatasetState::Browse);

    q.first();
    // A user edit in a linked widget puts the query into Edit.
    nazwa->setText("Lokal A2");
    EXPECT_EQ(q.state(), DatasetState::Edit);
    aktywny->setChecked(false);
    typ->setCurrentIndex(0);
    data->setDate(QDate(2024, 12, 31));
    uwagi->setPlainText("");
    czynsz->setText("1.00"); // read-only: ignored and shown again
    EXPECT_EQ(czynsz->text(), "1200.50");
    q.post();
    // The checkbox gives 0, the first item gives typ 1, the empty text is stored as NULL, and
    // czynsz keeps its value because its link is read-only.
    EXPECT_EQ(stored("nazwa || '|' || aktywny || '|' || typ || '|' || data || '|' || "
                     "coalesce(uwagi, 'NULL') || '|' || czynsz"),
              "Lokal A2|0|1|2024-12-31|NULL|1200.50");

    q.edit();
    nazwa->setText("na chwilę");
    q.cancel();
    // cancel restores the record and the widget shows the old value again.
    EXPECT_EQ(nazwa->text(), "Lokal A2");
    q.close();
    // Closing the query clears the linked widgets.
    EXPECT_EQ(nazwa->text(), "");
}

} // namespace
