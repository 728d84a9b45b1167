// The clerks' statements of the model test that write register rows as such:
// contents, stamps moved by hand, new rows, closes and deletes, one statement
// with two changes, and abandonments; and the bookkeeping of the statements
// (rows aimed at, effects recorded at commit, the log of the last steps).
// The saves of particular things as the editors make them are in
// ClerkEditorSaves.cpp.
#include "tests/sql/ClerkStatements.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>

namespace clerkmodel {

namespace {

std::string assignments(const Row &values)
{
    std::string out;
    for (const auto &[column, value] : values)
        out += (out.empty() ? "" : ", ") + column + " = " + literal(value);
    return out;
}

} // namespace

Statements::Statements(unsigned seed) : rng_(seed) {}

std::string Statements::who(int k) const
{
    return "clerk " + actors_[k].session->login() + (k >= static_cast<int>(actors_.size()) - 1 ? " (2nd session)" : "");
}

bool Statements::heldByAnother(int k, int change) const
{
    for (int i = 0; i < static_cast<int>(actors_.size()); ++i)
        if (i != k && actors_[i].change == change)
            return true;
    return false;
}

// Abandoning the session's change, or now and then another change of the
// clerk or of another clerk, which is refused.
Action Statements::abandonAction(int k)
{
    int change = actors_[k].change;
    if (chance(8) || change < 0)
        if (const int other = otherOpenChange(k); other >= 0)
            change = other;
    if (change < 0)
        return randomWrite(k, -1, true);
    return {"select M_porzuc_zmiane(" + model_.keyOf(change) + ")",
            [this, k, change](const Result &r) {
                if (r.first() == Value("0"))
                    record(k, [this, k, change] {
                        model_.abandon(change);
                        if (actors_[k].change == change) {
                            actors_[k].change = -1;
                            // Its program lets go of it.
                            released_.push_back({k, change});
                        }
                    });
            },
            [this, k, change] {
                return model_.judgeAbandon(clerkOf(k), actors_[k].change, change, heldByAnother(k, change));
            }};
}

Action Statements::randomWrite(int k, int ofChange, bool second)
{
    const int r = rand(100);
    if (r < 25)
        return writeContents(k, actors_[k].change >= 0, ofChange);
    if (r < 35)
        return writeContents(k, false, ofChange);
    if (r < 43)
        return stampRow(k, ofChange);
    if (r < 55)
        return insertRow(k);
    if (r < 60)
        return landRegisterRow(k);
    if (r < 70)
        return closeRow(k, ofChange);
    if (r < 78)
        return deleteRow(k, ofChange);
    if (r < 82)
        return saveMarriage(k);
    if (r < 85)
        return savePerson(k);
    if (r < 86)
        return chance(50) ? writeAddress(k) : twoChanges(k);
    if (r < 89)
        return addressLink(k);
    if (r < 91)
        return second ? addressLink(k) : linkDocument(k);
    // Instalments and leases only from a session alone at work: another's
    // delete of the holder meanwhile ends in the foreign key's own message.
    if (second)
        return insertRow(k);
    if (r < 95)
        return instalmentOrLease(k);
    if (r < 97)
        return deleteInstalmentOrLease(k);
    return r < 99 ? storeFile(k) : writeCorrespondence(k);
}

Action Statements::writeContents(int k, bool inChange, int ofChange)
{
    const std::string table = pickTable();
    const Target t = pickRow(table, ofChange);
    if (t.kod < 0)
        return insertRow(k);
    Row values;
    if (table == "m_dzialka") {
        static const char *const numbers[] = {"1", "2A", "17B", "5/1", "8", "12/3"};
        values["numer"] = std::string(numbers[rand(6)]) + (chance(50) ? "" : std::to_string(rand(9)));
        values["pow"] = num(rand(9999));
    } else if (table == "m_podmiot") {
        const int ul = 1 + rand(3);
        values["ul"] = num(ul);
        values["um"] = num(ul + rand(3));
    } else if (table == "m_dz_rgr") {
        values["pow"] = num(rand(9999));
    } else if (table == "m_uwagi") {
        values["tresc"] = "Uwaga " + std::to_string(rand(1000));
    } else if (table == "m_grupa") {
        values["osoba"] = num(11 + rand(4));
    } else if (table == "m_dokument_obiekt") {
        values["podstawa"] = num(rand(2));
    }
    // Areas as the server shows numeric(12,4).
    if (values.count("pow")) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0.%04d", std::stoi(*values["pow"]));
        values["pow"] = std::string(buf);
    }
    if (inChange) {
        values["kz2"] = num(openKeyOf(k));
    } else {
        // Outside a change: the editors' kz2 = 1, or 0, null, or the stamp left alone.
        const int s = rand(4);
        if (s < 3 || values.empty())
            values["kz2"] = s == 2 ? Value() : num(1 - s % 2);
    }
    return updateRow(k, t, values);
}

// A stamp moved by hand: to nothing, 0 or 1, to the session's change, to
// another session's change (of this clerk or another), or kz1 at all.
Action Statements::stampRow(int k, int ofChange)
{
    const std::string table = pickTable();
    const Target t = pickRow(table, ofChange);
    if (t.kod < 0)
        return insertRow(k);
    static const char *const columns[] = {"kz", "kz1", "kz2"};
    const std::string column = columns[rand(3)];
    std::vector<Value> stamps = {Value(), num(0), num(1)};
    if (openKeyOf(k))
        stamps.push_back(num(openKeyOf(k)));
    if (const int other = otherOpenChange(k); other >= 0)
        stamps.push_back(num(model_.changes[other].key));
    const Value stamp = stamps[rand(static_cast<int>(stamps.size()))];
    return updateRow(k, t, {{column, stamp}});
}

// An update of one row, written in the model for each row it returns.
Action Statements::updateRow(int k, const Target &t, const Row &asked)
{
    // A closed document link is made current again only where no other
    // current link stands (else the unique index's own message).
    Row values = asked;
    if (const Row *old = model_.row(t.table, t.kod); t.table == "m_dokument_obiekt" && old && values.count("kz")
                                                       && !values.at("kz") && Model::get(*old, "kz")
                                                       && model_.placeTaken(*old, t.kod)) {
        values.erase("kz");
        values["podstawa"] = num(rand(2));
    }
    return {"update " + t.table + " set " + assignments(values) + " where kod = " + std::to_string(t.kod) + " returning kod",
            [this, k, table = t.table, values](const Result &r) {
                for (const auto &row : r.rows)
                    record(k, [this, table, kod = std::stoi(*row[0]), values] {
                        // A write that leaves kz2 alone stays in the open
                        // change the row carries (the server let its opener
                        // write it only so).
                        int in = model_.openChangeOfRow(table, kod);
                        for (const char *column : {"kz", "kz2"})
                            if (values.count(column) && Model::number(values.at(column)) > 1)
                                in = model_.changeOfKey(Model::number(values.at(column)));
                        commitWrite(in, table, kod, Kind::Update, values);
                    });
            },
            [this, k, table = t.table, kod = t.kod, values] {
                const Verdict v = model_.judgeUpdate(clerkOf(k), actors_[k].change, table, kod, values);
                // A link made current again takes its place, which another
                // open change may hold.
                const Row *old = model_.row(table, kod);
                if (v.expect == Expect::Refuse || table != "m_dokument_obiekt" || !old || !values.count("kz")
                    || values.at("kz") || !Model::get(*old, "kz"))
                    return v;
                Row now = *old;
                for (const auto &[column, value] : values)
                    now[column] = value;
                if (const int c = model_.placeHeldBy(now, kod, Model::get(now, "kz1"), Model::get(now, "kz2")); c >= 0)
                    return refused("the link's place is held by open change " + model_.keyOf(c));
                return v;
            }};
}

// A new row as the editors make it: in a change stamped kz1 (some kz2 too).
// parent: the parcel it belongs to, when not one of the fixture's.
Action Statements::insertRow(int k)
{
    std::string table = pickTable();
    if (table == "m_dz_adr" || table == "m_adres")
        return addressLink(k);
    // (Links are made alone at work: two clerks linking the same at once
    // meet the unique index's own message.)
    if (table == "m_dokument_obiekt")
        table = "m_uwagi";
    const int key = openKeyOf(k);
    const int change = actors_[k].change;
    const Value kz1 = key ? num(key) : Value();
    const Value kz2 = key && chance(50) ? num(key) : Value();
    Value parcel = num(1 + rand(4));
    // A holder or a remark now and then of a parcel an open change made, a
    // holder of a person one made: references without a foreign key, which
    // keep those rows when the change is abandoned.
    Value person = num(11 + rand(4));
    if (table == "m_podmiot" || table == "m_uwagi") {
        std::vector<int> parcels, persons;
        for (const auto &[kod, row] : model_.expected().at("m_dzialka"))
            if (!model_.holders(row).empty() && !Model::get(row, "kz"))
                parcels.push_back(kod);
        for (const auto &[kod, row] : model_.expected().at("m_osf"))
            if (!model_.holders(row).empty() && !Model::get(row, "kz"))
                persons.push_back(kod);
        if (!parcels.empty() && chance(40))
            parcel = num(parcels[rand(static_cast<int>(parcels.size()))]);
        if (!persons.empty() && chance(60))
            person = num(persons[rand(static_cast<int>(persons.size()))]);
    }
    Row values = {{"kz", Value()}, {"kz1", kz1}, {"kz2", kz2}};
    Row extra;
    char area[16];
    std::snprintf(area, sizeof area, "0.%04d", rand(9999));
    if (table == "m_dzialka") {
        values["numer"] = "N" + std::to_string(rand(1000));
        values["pow"] = std::string(area);
        extra = {{"ko", num(1)}, {"n1", num(5 + rand(90))}};
    } else if (table == "m_podmiot") {
        values["obiekt"] = parcel;
        values["ul"] = num(1);
        values["um"] = num(1 + rand(4));
        values["grupa_wybor"] = num(1);
        values["osoba"] = person;
        extra = {{"rodzaj_osoby", num(4)}, {"kch", num(1)}};
    } else if (table == "m_dz_rgr") {
        values["kd"] = parcel;
        values["pow"] = std::string(area);
    } else if (table == "m_uwagi") {
        values["obiekt"] = parcel;
        values["tresc"] = "Nowa uwaga " + std::to_string(rand(1000));
    } else {
        values["kgr"] = num(21);
        values["osoba"] = num(11 + rand(4));
        extra = {{"rodzaj_osoby", num(4)}};
    }
    std::string columns, literals;
    for (const Row *r : {&values, &extra})
        for (const auto &[column, value] : *r) {
            columns += (columns.empty() ? "" : ", ") + column;
            literals += (literals.empty() ? "" : ", ") + literal(value);
        }
    Row tracked;
    if (table == "m_podmiot")
        tracked["grupa"] = Value();
    for (const auto &[column, value] : values)
        tracked[column] = value;
    return {"insert into " + table + " (" + columns + ") values (" + literals + ") returning kod",
            [this, k, change, table, tracked](const Result &r) {
                lastTarget_ = {table, std::stoi(*r.first())};
                record(k, [this, change, table, kod = std::stoi(*r.first()), tracked] {
                    commitWrite(change, table, kod, Kind::Insert, tracked);
                });
            },
            [this, k, table, values] {
                // A parcel or person it refers to that went meanwhile (its
                // change abandoned while the insert waited): refused, as a
                // foreign key's check refuses it.
                for (const auto &[column, target] : {std::pair{"obiekt", "m_dzialka"}, std::pair{"kd", "m_dzialka"},
                                                     std::pair{"osoba", "m_osf"}})
                    if (values.count(column) && table != "m_grupa" && !model_.row(target, Model::number(values.at(column))))
                        return refused(std::string(column) + " refers to " + target + " "
                                       + *values.at(column) + ", which is gone");
                return model_.judgeInsert(clerkOf(k), actors_[k].change, values);
            }};
}

// One statement stamping a row with two open changes of the clerk (the one
// its session holds, if any, and another): never, whoever holds the row.
Action Statements::twoChanges(int k)
{
    std::vector<int> open;
    for (int c = 0; c < static_cast<int>(model_.changes.size()); ++c)
        if (model_.changes[c].clerk == clerkOf(k) && model_.isOpen(c))
            open.push_back(c);
    const Target t = pickRow("m_uwagi", -1);
    if (open.size() < 2 || t.kod < 0)
        return writeContents(k, actors_[k].change >= 0, -1);
    const int first = actors_[k].change >= 0 && model_.isOpen(actors_[k].change) ? actors_[k].change : open[0];
    const int second = open[0] == first ? open[1] : open[0];
    return {"update m_uwagi set tresc = 'dwie zmiany', kz2 = " + model_.keyOf(first) + ", kz = " + model_.keyOf(second)
                + " where kod = " + std::to_string(t.kod) + " returning kod",
            {},
            // Aimed at another's insert not committed yet, it finds no row.
            [this, kod = t.kod] {
                return model_.row("m_uwagi", kod) ? refused("a row stamped with two open changes at once")
                                                  : succeeds("no such row");
            }};
}

// Closing as the editors do: in a change kz and kz2 get it (a row the change
// closed is opened again the same way), outside one kz = 1.
Action Statements::closeRow(int k, int ofChange)
{
    const std::string table = pickTable();
    const Target t = pickRow(table, ofChange);
    if (t.kod < 0)
        return insertRow(k);
    const int key = openKeyOf(k);
    // (A row another clerk has just made, not committed yet, is no row of the model.)
    const Row *row = model_.row(table, t.kod);
    Row values;
    if (key && row && Model::get(*row, "kz") == num(key))
        values = {{"kz", Value()}, {"kz2", num(key)}};
    else if (key)
        values = {{"kz", num(key)}, {"kz2", num(key)}};
    else
        values = {{"kz", num(1)}};
    return updateRow(k, t, values);
}

// Deleting as the editors do a row made in the change, or, with psql, any
// row (never one of the fixture's parcels, nor a row others refer to); one
// of no open change deleted by a program holding a change is that change's.
Action Statements::deleteRow(int k, int ofChange)
{
    const std::string table = pickTable();
    const int held = actors_[k].change;
    const bool own = held >= 0 && model_.isOpen(held) && chance(60);
    Target t = pickRow(table, own ? held : ofChange, true);
    if (t.kod < 0)
        return insertRow(k);
    return {"delete from " + table + " where kod = " + std::to_string(t.kod) + " returning kod",
            [this, k, table](const Result &r) {
                const int holding = actors_[k].change;
                for (const auto &row : r.rows)
                    record(k, [this, holding, table, kod = std::stoi(*row[0])] {
                        // The row's change when it has one, else the open
                        // change the session holds, which puts it back.
                        const Row *old = model_.row(table, kod);
                        const std::vector<int> hs = old ? model_.holders(*old) : std::vector<int>();
                        commitWrite(!hs.empty() ? hs[0] : model_.isOpen(holding) ? holding : -1, table, kod, Kind::Delete,
                                    {});
                    });
            },
            [this, k, table, kod = t.kod] {
                if (model_.referred(table, kod))
                    return either("rows refer to it");
                return model_.judgeDelete(clerkOf(k), actors_[k].change, table, kod);
            }};
}

void Statements::record(int k, std::function<void()> effect)
{
    if (actors_[k].session->inTransaction())
        actors_[k].pending.push_back(std::move(effect));
    else
        effect();
}

void Statements::commitWrite(int change, const std::string &table, int kod, Kind kind, Row values)
{
    model_.commit({change, table, kod, kind, std::move(values)});
}

std::string Statements::pickTable()
{
    if (aim_ && aim_->kod >= 0 && tableInfo(aim_->table).has("kz2"))
        return aim_->table;
    static const char *const tables[] = {"m_dzialka", "m_podmiot", "m_dz_rgr", "m_uwagi",
                                         "m_grupa",   "m_dz_adr",  "m_dokument_obiekt"};
    return tables[rand(7)];
}

// A row of the table: of the given change (made, written or closed by it)
// when one is asked for and it has such rows, else any. Never a fixture
// parcel when the row is to be deleted.
Target Statements::pickRow(const std::string &table, int ofChange, bool createdOnly)
{
    const auto deletable = [&](int kod) {
        return !createdOnly || ((table != "m_dzialka" || kod > 4) && !model_.referred(table, kod));
    };
    if (aim_ && aim_->table == table && aim_->kod >= 0 && deletable(aim_->kod))
        return lastTarget_ = *aim_;
    std::vector<int> all, ofIt;
    const Value key = ofChange >= 0 ? num(model_.changes[ofChange].key) : Value("none");
    for (const auto &[kod, row] : model_.expected().at(table)) {
        if (!deletable(kod))
            continue;
        all.push_back(kod);
        if (Model::get(row, "kz") == key || Model::get(row, "kz1") == key || Model::get(row, "kz2") == key)
            ofIt.push_back(kod);
    }
    const std::vector<int> &from = !ofIt.empty() && chance(75) ? ofIt : all;
    if (from.empty())
        return {table, -1};
    return lastTarget_ = {table, from[rand(static_cast<int>(from.size()))]};
}

int Statements::otherOpenChange(int k)
{
    std::vector<int> open;
    for (int i = 0; i < static_cast<int>(actors_.size()); ++i)
        if (i != k && actors_[i].change >= 0 && model_.isOpen(actors_[i].change))
            open.push_back(actors_[i].change);
    return open.empty() ? -1 : open[rand(static_cast<int>(open.size()))];
}

void Statements::note(const std::string &line)
{
    log_.push_back(std::to_string(step_) + ": " + line);
    // ROLVANA_MODEL_TRACE: every step on the standard error, to follow a row from the start.
    static const bool trace = std::getenv("ROLVANA_MODEL_TRACE") != nullptr;
    if (trace)
        std::cerr << log_.back() << '\n';
    if (log_.size() > 40)
        log_.pop_front();
}

} // namespace clerkmodel
