// The clerks' statements of the model test that save particular things as
// the program's editors do: a person, an address and a parcel's link to it, a
// person's correspondence address, a usage group, a document's link and its
// file, instalments and leases, and the marriage.
#include "tests/sql/ClerkStatements.h"

#include <cstdio>

namespace clerkmodel {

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

} // namespace clerkmodel
