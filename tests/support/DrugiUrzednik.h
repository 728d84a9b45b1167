#pragma once
// A second clerk on a connection of its own: its save runs in a thread (a
// connection serves only the thread that made it) inside a transaction that
// stays open until a session of the database waits for a lock, the first
// clerk's save meeting the second's rows, and is committed then. The first
// clerk saves on the test's thread meanwhile.
//
//     DrugiUrzednik b(admin(), [](platform::db::Connection &c) { ... });
//     b.czekajNaZapis();          // B has written, not committed
//     ... A saves (waits for B's commit) ...
//     b.zakoncz();                // B's commit done; b.blad() tells a failure
//
// A clerk's login sees no other role's waits: with B on a clerk's login,
// pass the test's own parameters as the observer's.
#include "platform/db/Connection.h"
#include "tests/sql/SqlHelpers.h"

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace testsupport {

class DrugiUrzednik {
public:
    DrugiUrzednik(const platform::db::ConnectionParams &parametry,
                  std::function<void(platform::db::Connection &)> zapis,
                  const std::optional<platform::db::ConnectionParams> &obserwator = std::nullopt)
        : watek_([this, parametry, zapis = std::move(zapis), o = obserwator.value_or(parametry)] {
              praca(parametry, zapis, o);
          })
    {
    }
    ~DrugiUrzednik() { zakoncz(); }
    DrugiUrzednik(const DrugiUrzednik &) = delete;
    DrugiUrzednik &operator=(const DrugiUrzednik &) = delete;

    void czekajNaZapis() { zapisany_.get_future().wait(); }
    void zakoncz()
    {
        if (watek_.joinable())
            watek_.join();
    }
    const std::string &blad() const { return blad_; }

private:
    void praca(const platform::db::ConnectionParams &parametry,
               const std::function<void(platform::db::Connection &)> &zapis,
               const platform::db::ConnectionParams &parametryObserwatora)
    {
        bool zgloszony = false;
        try {
            platform::db::Connection c;
            c.setParams(parametry);
            c.open();
            c.beginTrans();
            zapis(c);
            zapisany_.set_value();
            zgloszony = true;
            platform::db::Connection obserwator;
            obserwator.setParams(parametryObserwatora);
            obserwator.open();
            for (int i = 0; i < 1000 && sqltest::intOf(obserwator, "select count(*) from pg_stat_activity "
                                                                    "where wait_event_type = 'Lock' and "
                                                                    "datname = current_database()") == 0;
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            obserwator.close();
            c.commitTrans();
            c.close();
        } catch (const std::exception &e) {
            blad_ = e.what();
        }
        if (!zgloszony)
            zapisany_.set_value();
    }

    std::promise<void> zapisany_;
    std::string blad_;
    std::thread watek_;
};

} // namespace testsupport
