#pragma once
// Incremental search typed into the grid of a name list (places, streets):
// a character that CzyZnakNazwy accepts is added to the typed text and the
// list moves to the first row whose name begins with the text, letter case
// ignored; when no name does, the character is taken off again and the list
// stays where it was. Any other character (Enter, Backspace, punctuation)
// empties the text. Keys that type nothing (arrows, Page Down) move the grid
// as usual and leave the text alone.

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemView;
class QLabel;

namespace platform::db {
class Query;
}

// One typed character on the list; returns whether the character belongs to
// the search (it was taken, or dropped for want of a match).
bool SzukajNazwy(platform::db::Query &lista, const QString &pole, QString &tekst, QChar znak);

// The search attached to a grid: typed characters go to SzukajNazwy instead
// of the grid, and the label (when given) always shows the typed text.
class SzukanieNazwy : public QObject {
    Q_OBJECT
public:
    SzukanieNazwy(QAbstractItemView *siatka, platform::db::Query *lista, QString pole, QLabel *etykieta = nullptr);

    QString tekst() const { return tekst_; }
    // A key typed into the grid, as its key-press handler: returns whether it
    // was swallowed.
    bool KeyPress(const QString &znaki);
    void Wyczysc();

protected:
    bool eventFilter(QObject *obiekt, QEvent *zdarzenie) override;

private:
    void pokaz();

    platform::db::Query *lista_;
    QString pole_;
    QPointer<QLabel> etykieta_;
    QString tekst_;
};
