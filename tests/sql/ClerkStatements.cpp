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

// A natural person saved as the person editor saves one: in the session's
// change (kz1) when it holds one.
Action Statements::savePerson(int k)
{
    const int key = openKeyOf(k);
    const int change = actors_[k].change;
    const Value kz1 = key ? num(key) : Value();
    return {"select M_zapisz_osobaF(" + std::to_string(key) + ", 0, 1, 'Modelowy', 'Jan')",
            [this, k, change, kz1](const Result &r) {
                const int kod = std::stoi(*r.first());
                record(k, [this, change, kz1, kod] {
                    commitWrite(change, "m_osf", kod, Kind::Insert, {{"kz", Value()}, {"kz1", kz1}, {"kz2", Value()}});
                });
            },
            [this, k, kz1] { return model_.judgeInsert(clerkOf(k), actors_[k].change, {{"kz1", kz1}}); }};
}

// An address's house number written as psql writes it: an address an open
// change made (another clerk's, now and then) is that change's until it ends.
Action Statements::writeAddress(int k)
{
    const Target t = pickRow("m_adres", chance(50) ? otherOpenChange(k) : actors_[k].change);
    if (t.kod < 0)
        return addressLink(k);
    return updateRow(k, t, {{"nrd", std::to_string(1 + rand(40)) + "b"}});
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

// A usage group (land-register row) of a parcel the session's change made,
// in that change; of a fixture parcel when it made none.
Action Statements::landRegisterRow(int k)
{
    const int change = actors_[k].change;
    if (change < 0 || !model_.isOpen(change))
        return insertRow(k);
    const Value key = num(openKeyOf(k));
    std::vector<int> parcels;
    for (const auto &[kod, row] : model_.expected().at("m_dzialka"))
        if (Model::get(row, "kz1") == key && !Model::get(row, "kz"))
            parcels.push_back(kod);
    if (parcels.empty())
        return insertRow(k);
    const Value parcel = num(parcels[rand(static_cast<int>(parcels.size()))]);
    char area[16];
    std::snprintf(area, sizeof area, "0.%04d", rand(9999));
    const Row values = {{"kd", parcel}, {"pow", std::string(area)}, {"kz", Value()}, {"kz1", key}, {"kz2", key}};
    return {"insert into m_dz_rgr (kd, pow, kz1, kz2) values (" + *parcel + ", " + area + ", " + *key + ", " + *key
                + ") returning kod",
            [this, k, change, values](const Result &r) {
                lastTarget_ = {"m_dz_rgr", std::stoi(*r.first())};
                record(k, [this, change, values, kod = std::stoi(*r.first())] {
                    commitWrite(change, "m_dz_rgr", kod, Kind::Insert, values);
                });
            },
            [this, k, values, parcel] {
                // The parcel may have gone meanwhile (then the key's own message).
                if (!model_.row("m_dzialka", std::stoi(*parcel)))
                    return either("the parcel is gone");
                return model_.judgeInsert(clerkOf(k), actors_[k].change, values);
            }};
}

// A document linked to a parcel, at a place (document, parcel) no current
// link takes: refused while an open change of another clerk holds it, having
// closed the link that was there.
Action Statements::linkDocument(int k)
{
    // Now and then a parcel an open change made: a reference without a
    // foreign key, which keeps that parcel when the change is abandoned.
    Value parcel = num(1 + rand(2));
    std::vector<int> parcels;
    for (const auto &[kod, row] : model_.expected().at("m_dzialka"))
        if (!model_.holders(row).empty() && !Model::get(row, "kz"))
            parcels.push_back(kod);
    if (!parcels.empty() && chance(40))
        parcel = num(parcels[rand(static_cast<int>(parcels.size()))]);
    const Row place = {{"kdok", num(1 + rand(2))}, {"obiekt", parcel}, {"obiekt_rodzaj", num(1)}};
    if (model_.placeTaken(place))
        return writeContents(k, actors_[k].change >= 0, -1);
    const int key = openKeyOf(k);
    const int change = actors_[k].change;
    const Value kz = key ? num(key) : Value();
    Row values = place;
    values.insert({{"podstawa", num(0)}, {"kz", Value()}, {"kz1", kz}, {"kz2", kz}});
    return {"insert into m_dokument_obiekt (kdok, obiekt, obiekt_rodzaj, kz1, kz2) values (" + *place.at("kdok") + ", "
                + *place.at("obiekt") + ", 1, " + literal(kz) + ", " + literal(kz) + ") returning kod",
            [this, k, change, values](const Result &r) {
                lastTarget_ = {"m_dokument_obiekt", std::stoi(*r.first())};
                record(k, [this, change, values, kod = std::stoi(*r.first())] {
                    commitWrite(change, "m_dokument_obiekt", kod, Kind::Insert, values);
                });
            },
            [this, k, place, values] {
                const int held = actors_[k].change;
                if (const int c = model_.placeHeldBy(place, -1, values.at("kz1"), values.at("kz2")); c >= 0)
                    return refused("the place of the link is held by open change " + model_.keyOf(c)
                                   + ", which closed or deleted the link there");
                return model_.judgeInsert(clerkOf(k), held, values);
            }};
}

// An address as the editors get it, M_kod_adresu (made in the session's
// change when there is none), and a parcel's link to it, in one statement.
Action Statements::addressLink(int k)
{
    const int key = openKeyOf(k);
    const int change = actors_[k].change;
    const Value kz = key ? num(key) : Value();
    int parcel = 1 + rand(4);
    for (const auto &[kod, row] : model_.expected().at("m_dzialka"))
        if (kz && Model::get(row, "kz1") == kz && !Model::get(row, "kz") && chance(50))
            parcel = kod;
    const std::string house = std::to_string(1 + rand(40)) + (chance(30) ? "a" : "");
    const std::string sql = "insert into m_dz_adr (kd, ka, kz1, kz2) select " + std::to_string(parcel)
                            + ", M_kod_adresu(1, '" + house + "', '05-220', " + std::to_string(key) + "), "
                            + literal(kz) + ", " + literal(kz) + " returning kod, ka";
    return {sql,
            [this, k, change, parcel, kz, house](const Result &r) {
                const int kod = std::stoi(*r.rows[0][0]), address = std::stoi(*r.rows[0][1]);
                lastTarget_ = {"m_dz_adr", kod};
                record(k, [this, change, parcel, kz, house, kod, address] {
                    if (!model_.row("m_adres", address))
                        commitWrite(change, "m_adres", address, Kind::Insert,
                                    {{"ku", num(1)}, {"nrd", house}, {"kz", Value()}, {"kz1", kz}});
                    commitWrite(change, "m_dz_adr", kod, Kind::Insert,
                                {{"kd", num(parcel)}, {"ka", num(address)}, {"kz", Value()}, {"kz1", kz}, {"kz2", kz}});
                });
            },
            [this, k, parcel, kz] {
                if (!model_.row("m_dzialka", parcel))
                    return either("the parcel is gone");
                return model_.judgeInsert(clerkOf(k), actors_[k].change, {{"kz1", kz}, {"kz2", kz}});
            }};
}

// An instalment or a lease of a holder (one made in an open change
// preferred): tables without change stamps, which abandoning that change
// must then refuse over.
Action Statements::instalmentOrLease(int k, int holder)
{
    if (holder < 0) {
        std::vector<int> made, all;
        for (const auto &[kod, row] : model_.expected().at("m_podmiot")) {
            all.push_back(kod);
            if (!model_.holders(row).empty() && Model::number(Model::get(row, "kz1")) > 1)
                made.push_back(kod);
        }
        const std::vector<int> &from = !made.empty() && chance(80) ? made : all;
        if (from.empty())
            return insertRow(k);
        holder = from[rand(static_cast<int>(from.size()))];
    }
    const std::string table = chance(50) ? "m_raty" : "m_dzierzawa";
    const std::string h = std::to_string(holder);
    const std::string sql = table == "m_raty"
                                ? "insert into m_raty (kod_osoba, kodd, kodp, rata_za_rok, rok_oplaty) select osoba, obiekt, kod, "
                                  "2026, 2026 from m_podmiot where kod = " + h + " returning kod"
                                : "insert into m_dzierzawa (kod_dzialka, kod_osoba, kodp) select obiekt, osoba, kod from m_podmiot "
                                  "where kod = " + h + " returning kod";
    return {sql,
            [this, k, table, h](const Result &r) {
                // Written by a program holding an open change: that change's work.
                const int holding = actors_[k].change;
                for (const auto &row : r.rows) {
                    lastTarget_ = {table, std::stoi(*row[0])};
                    record(k, [this, holding, table, h, kod = std::stoi(*row[0])] {
                        commitWrite(model_.isOpen(holding) ? holding : -1, table, kod, Kind::Insert, {{"kodp", h}});
                    });
                }
            },
            [] { return succeeds(); }};
}

Action Statements::deleteInstalmentOrLease(int k)
{
    const std::string table = chance(50) ? "m_raty" : "m_dzierzawa";
    const Target t = pickRow(table, -1);
    if (t.kod < 0)
        return instalmentOrLease(k);
    return {"delete from " + table + " where kod = " + std::to_string(t.kod) + " returning kod",
            [this, k, table](const Result &r) {
                const int holding = actors_[k].change;
                for (const auto &row : r.rows)
                    record(k, [this, holding, table, kod = std::stoi(*row[0])] {
                        commitWrite(model_.isOpen(holding) ? holding : -1, table, kod, Kind::Delete, {});
                    });
            },
            [this, k, table, kod = t.kod] {
                // One an open change wrote is that change's: written only by
                // a session that holds it.
                const int c = model_.writtenIn(table, kod);
                const int held = model_.isOpen(actors_[k].change) ? actors_[k].change : -1;
                if (c >= 0 && model_.isOpen(c) && c != held)
                    return refused(table + " " + std::to_string(kod) + " is a row of open change " + model_.keyOf(c));
                return succeeds();
            }};
}

Verdict Statements::sessionWrite(int held, const std::string &table, int kod) const
{
    const int c = model_.writerOf(table, kod);
    if (c >= 0 && c != (model_.isOpen(held) ? held : -1))
        return refused(table + " " + std::to_string(kod) + " is a row open change " + model_.keyOf(c) + " wrote");
    return succeeds();
}

// A document's file stored as the program stores it (FILESUploadFile: the
// document's file, if any, removed and the new one stored): by a program
// holding an open change, that change's work, which its abandonment takes
// back, the file it replaced stored again.
Action Statements::storeFile(int k)
{
    const int document = 1 + rand(2);
    const auto fileOf = [this, document] {
        for (const auto &[kod, row] : model_.expected().at("m_files"))
            if (Model::get(row, "file_id") == num(document))
                return kod;
        return -1;
    };
    const std::string name = "skan " + std::to_string(rand(1000)) + ".pdf";
    return {"select FILESUploadFile(" + std::to_string(document) + ", '" + name + "', 1, '\\x01'::bytea); "
                "select kod from m_files where file_id = " + std::to_string(document),
            [this, k, document, name, fileOf](const Result &r) {
                const int holding = actors_[k].change;
                const int kod = std::stoi(*r.rows.back()[0]);
                lastTarget_ = {"m_files", kod};
                record(k, [this, holding, document, name, fileOf, kod] {
                    const int in = model_.isOpen(holding) ? holding : -1;
                    if (const int old = fileOf(); old >= 0)
                        commitWrite(in, "m_files", old, Kind::Delete, {});
                    commitWrite(in, "m_files", kod, Kind::Insert, {{"file_id", num(document)}, {"file_name", name}});
                });
            },
            [this, k, fileOf] {
                const int old = fileOf();
                return old < 0 ? succeeds() : sessionWrite(actors_[k].change, "m_files", old);
            }};
}

// A person's correspondence address as the person editor writes it: its
// house number changed, or, for a person the session's change made, one
// made (a person's one address: made only by the session holding that
// change, never two at once).
Action Statements::writeCorrespondence(int k)
{
    const int key = openKeyOf(k);
    std::vector<int> without;
    if (key && model_.isOpen(actors_[k].change))
        for (const auto &[kod, row] : model_.expected().at("m_osf")) {
            bool has = false;
            for (const auto &[a, address] : model_.expected().at("m_adres_koresp"))
                has = has || Model::get(address, "obiekt") == num(kod);
            if (!has && Model::get(row, "kz1") == num(key) && !Model::get(row, "kz"))
                without.push_back(kod);
        }
    const std::string house = std::to_string(1 + rand(40)) + (chance(30) ? "k" : "");
    if (!without.empty() && chance(50)) {
        const int person = without[rand(static_cast<int>(without.size()))];
        return {"insert into m_adres_koresp (obiekt, rodzaj_obiekt, km, nrd) values (" + std::to_string(person) + ", 1, 1, '"
                    + house + "') returning kod",
                [this, k, person, house](const Result &r) {
                    const int holding = actors_[k].change;
                    lastTarget_ = {"m_adres_koresp", std::stoi(*r.first())};
                    record(k, [this, holding, person, house, kod = std::stoi(*r.first())] {
                        commitWrite(model_.isOpen(holding) ? holding : -1, "m_adres_koresp", kod, Kind::Insert,
                                    {{"obiekt", num(person)}, {"nrd", house}});
                    });
                },
                [this, person] {
                    return model_.row("m_osf", person) ? succeeds() : refused("the person is gone");
                }};
    }
    const Target t = pickRow("m_adres_koresp", -1);
    if (t.kod < 0)
        return instalmentOrLease(k);
    return {"update m_adres_koresp set nrd = '" + house + "' where kod = " + std::to_string(t.kod) + " returning kod",
            [this, k, house](const Result &r) {
                const int holding = actors_[k].change;
                for (const auto &row : r.rows)
                    record(k, [this, holding, house, kod = std::stoi(*row[0])] {
                        commitWrite(model_.isOpen(holding) ? holding : -1, "m_adres_koresp", kod, Kind::Update,
                                    {{"nrd", house}});
                    });
            },
            [this, k, kod = t.kod] { return sessionWrite(actors_[k].change, "m_adres_koresp", kod); }};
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

// The marriage (its two member rows) saved with two persons, with the
// session's change or with 1, as the editor passes it: then in the change
// the session's program holds, outside any when it holds none. Only rows
// whose person changes are written. When its rows are gone, a new marriage
// of two persons is made the same way.
Action Statements::saveMarriage(int k)
{
    const int of1 = 11 + rand(4), of2 = 11 + (of1 - 11 + 1 + rand(3)) % 4;
    const int asked = openKeyOf(k) && chance(50) ? openKeyOf(k) : 1;
    // The change the rows are saved in, as the save finds the session: its
    // key, or 1 outside any.
    const auto savedIn = [this, k, asked] {
        return asked > 1 ? asked : model_.isOpen(actors_[k].change) ? openKeyOf(k) : 1;
    };
    // The marriage: the latest key with exactly two member rows.
    std::map<int, std::vector<int>> groups;
    for (const auto &[kod, row] : model_.expected().at("m_grupa"))
        if (const int kgr = Model::number(Model::get(row, "kgr")); kgr != 21)
            groups[kgr].push_back(kod);
    int km = 0;
    for (const auto &[kgr, rows] : groups)
        if (rows.size() == 2)
            km = kgr;
    // Another marriage of the same two refuses the save (M_GRUPA rows of a
    // group entity, kgr 21, are no marriage).
    const auto pairTaken = [this, of1, of2](int other) {
        std::map<int, std::multiset<std::string>> persons;
        for (const auto &[kod, row] : model_.expected().at("m_grupa"))
            if (const int kgr = Model::number(Model::get(row, "kgr")); kgr != 21 && kgr != other)
                persons[kgr].insert(Model::get(row, "osoba").value_or(""));
        const std::multiset<std::string> pair = {std::to_string(of1), std::to_string(of2)};
        for (const auto &[kgr, who] : persons)
            if (who == pair)
                return true;
        return false;
    };
    if (!km) {
        const std::string sql = "select M_zapisz_malzenstwo(0, " + std::to_string(of1) + ", " + std::to_string(of2)
                                + ", 0, 0, " + std::to_string(asked) + "); select kod, osoba from m_grupa where kgr = "
                                  "currval('seq_osoba')::integer order by kod";
        return {sql,
                [this, k, savedIn, of1, of2](const Result &r) {
                    const int kgr = std::stoi(*r.first()), key = savedIn();
                    record(k, [this, of1, of2] { model_.locks.insert(Model::pairOf(of1, of2)); });
                    for (size_t i = 1; i < r.rows.size(); ++i)
                        record(k, [this, key, kgr, kod = std::stoi(*r.rows[i][0]), osoba = r.rows[i][1]] {
                            commitWrite(key > 1 ? model_.changeOfKey(key) : -1, "m_grupa", kod, Kind::Insert,
                                        {{"kgr", num(kgr)}, {"osoba", osoba}, {"kz", Value()},
                                         {"kz1", key > 1 ? num(key) : Value()}, {"kz2", Value()}});
                        });
                },
                [this, k, savedIn, pairTaken] {
                    if (pairTaken(0))
                        return refused("the two form another marriage");
                    return model_.judgeInsert(clerkOf(k), actors_[k].change, {{"kz1", num(savedIn())}});
                }};
    }
    const int kod1 = groups[km][0], kod2 = groups[km][1];
    // The pair as the save finds it when it starts.
    const std::pair<int, int> found =
        Model::pairOf(Model::number(Model::get(*model_.row("m_grupa", kod1), "osoba")),
                      Model::number(Model::get(*model_.row("m_grupa", kod2), "osoba")));
    // What the save writes into a member row: the person, and kz2 the change,
    // or outside any the row's own (1 for an open change's).
    const auto written = [this, of1, of2, kod1](int kod, const Row &row, int key) {
        Row values = {{"osoba", num(kod == kod1 ? of1 : of2)}};
        values["kz2"] = key > 1 ? num(key) : model_.holders(row).empty() ? Model::get(row, "kz2") : num(1);
        return values;
    };
    return {"select M_zapisz_malzenstwo(" + std::to_string(km) + ", " + std::to_string(of1) + ", " + std::to_string(of2)
                + ", " + std::to_string(kod1) + ", " + std::to_string(kod2) + ", " + std::to_string(asked) + ")",
            [this, k, savedIn, written, of1, of2, kod1, kod2, found](const Result &) {
                const int key = savedIn();
                record(k, [this, key, written, of1, of2, kod1, kod2, found] {
                    // The pair it had and the pair it gets, locked by the save.
                    const Row *r1 = model_.row("m_grupa", kod1), *r2 = model_.row("m_grupa", kod2);
                    if (r1 && r2) {
                        const auto had = Model::pairOf(Model::number(Model::get(*r1, "osoba")),
                                                       Model::number(Model::get(*r2, "osoba")));
                        model_.locks.insert(had);
                        if (had != found)
                            model_.maybeLocks.insert(found);
                    }
                    model_.locks.insert(Model::pairOf(of1, of2));
                    for (const auto &[kod, person] : {std::pair{kod1, of1}, std::pair{kod2, of2}}) {
                        const Row *row = model_.row("m_grupa", kod);
                        if (!row || Model::get(*row, "osoba") == num(person))
                            continue;
                        commitWrite(key > 1 ? model_.changeOfKey(key) : -1, "m_grupa", kod, Kind::Update,
                                    written(kod, *row, key));
                    }
                });
            },
            [this, k, savedIn, written, of1, of2, km, kod1, kod2, pairTaken] {
                // Its rows as the save finds them: another marriage meanwhile is refused.
                std::vector<int> rows;
                for (const auto &[kod, row] : model_.expected().at("m_grupa"))
                    if (Model::get(row, "kgr") == num(km))
                        rows.push_back(kod);
                if (rows != std::vector<int>{kod1, kod2})
                    return refused("the marriage's rows changed meanwhile");
                // A member row closed is history, not rewritten.
                for (const int kod : rows)
                    if (Model::get(*model_.row("m_grupa", kod), "kz"))
                        return refused("a member row of the marriage is closed");
                if (pairTaken(km))
                    return refused("the two form another marriage");
                Verdict v = succeeds();
                for (const auto &[kod, person] : {std::pair{kod1, of1}, std::pair{kod2, of2}}) {
                    const Row &row = *model_.row("m_grupa", kod);
                    if (Model::get(row, "osoba") == num(person))
                        continue;
                    const Verdict w =
                        model_.judgeUpdate(clerkOf(k), actors_[k].change, "m_grupa", kod, written(kod, row, savedIn()));
                    if (w.expect == Expect::Refuse)
                        return w;
                    if (w.expect == Expect::Either)
                        v = w;
                }
                return v;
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
