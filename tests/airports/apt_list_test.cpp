// The airport list of the planet: the default file and the packages' files
// merged, sorted and indexed, and the search by code.

#include "airports/apt_list.h"

#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "engine/pmap.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"
#include "packages/scenery_packages.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A file with one helipad airport per (code, name, longitude) line.
std::string apt_file(std::initializer_list<const char*> airports)
{
    std::string text = "A\n850 Version\n";
    // The counter becomes the helipad's longitude, so an airport's longitude is its place in its
    // own file and helps tell which entry survived a merge. An empty list leaves just the header
    // and the closing 99.
    int lon = 0;
    for (const char* a : airports) {
        text += std::string("1 0 0 0 ") + a + "\n";
        text += "102 H1 10 " + std::to_string(++lon) + " 0 10 10 1 0 0 0 0\n";
    }
    return text + "99\n";
}

// An install folder with a default Earth file; packages A (highest
// priority), B and C; the planet Earth. Everything is put back afterwards.
class AptList : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        kept_.set_aside(vec_apt, scenery_packages, vec_nav);
        kept_.save(atmo.planet);
        atmo.planet = 0;
        scenery_packages = {"Custom Scenery/A/", "Custom Scenery/B/", "Custom Scenery/C/"};
        xer.open(dir.path() + "Log.txt");
    }
    void TearDown() override
    {
        xer.close();
        kept_.restore();
        // The guard was not given these two indexes. They still describe this test's airports, so
        // they are emptied rather than left beside a restored list they don't match.
        apt_icao_hash.clear();
        apt_long_hash.clear();
    }
    void write_default(std::initializer_list<const char*> airports)
    {
        dir.write("Resources/Earth nav data/apt.dat", apt_file(airports));
    }
    void write_package(const char* package, std::initializer_list<const char*> airports)
    {
        dir.write(std::string("Custom Scenery/") + package + "/Earth nav data/apt.dat",
                  apt_file(airports));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (const vec_apt_struct& a : vec_apt)
            n.push_back(a.name);
        return n;
    }

    TempDir dir;
    // Declared after dir because it is built from dir's path: members are initialised in order of
    // declaration and destroyed in reverse.
    ScopedInstallFolder install{dir.path()};
    state_guard kept_;
};

TEST_F(AptList, PackagesReplaceAirportsOfTheirCodeAndTheFirstPackageWins)
{
    write_default({"KONE one default", "KTWO two default", "KSIX six default"});
    write_package("A", {"KTWO two from A"});
    // KTWO is in A and C, and A wins because it comes earlier in scenery_packages; KONE is in B
    // and C, and B wins. Inside one file the later entry of a code replaces the earlier, so B
    // supplies "one again from B".
    write_package("C", {"KTWO two from C", "KONE one from C", "KNEW new from C"});
    write_package("B", {"KONE one from B", "KONE one again from B"});
    const int serial = pmap_airports_serial;
    read_planet_nav();
    EXPECT_NE(pmap_airports_serial, serial) << "the map asks for its airports again";
    EXPECT_EQ(names(), (std::vector<std::string>{"new from C", "one again from B", "six default",
                                                 "two from A"}));
    // The replacement keeps the place of the code's first appearance: the
    // default's airport, with the helipad the package gave it.
    int i = -1;
    ASSERT_EQ(get_index_from_id("KTWO", 1, &i, 0, 0), 1);
    EXPECT_EQ(vec_apt[i].name, "two from A");
    EXPECT_EQ(vec_apt[i].rwys[0].lon0, 1.0);
    EXPECT_EQ(apt_icao_hash.size(), 4u);
    EXPECT_EQ(apt_long_hash.size(), 4u);
    EXPECT_EQ(apt_long_hash.count(1.0f), 1u); // KTWO from A
    EXPECT_EQ(apt_long_hash.count(2.0f), 1u); // the second KONE of B
    // Both are third in their own file and share the key 3, so the hash has to allow duplicate
    // longitudes.
    EXPECT_EQ(apt_long_hash.count(3.0f), 2u); // KSIX and KNEW
}

TEST_F(AptList, NamesSortWithoutCaseAndBracketedLast)
{
    write_default({"KAAA [H] Alpha", "KBBB beta", "KCCC Gamma", "KDDD alpha"});
    read_planet_nav();
    // By byte value Gamma would come first and [H] before alpha and beta. Ignoring case and
    // holding bracketed names back gives this order, and KAAA coming last shows that the code
    // plays no part.
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "beta", "Gamma", "[H] Alpha"}));
    EXPECT_EQ(APT_name_before("", "[x]"), 1);
    EXPECT_EQ(APT_name_before("[x]", ""), 0);
    EXPECT_EQ(APT_name_before("B", "a"), 0);
}

TEST_F(AptList, AnAirportCodedXXXXIsAnAirportLikeAnyOther)
{
    write_default({"XXXX cross field", "KONE one"});
    write_package("A", {"KONE one from A"});
    write_package("B", {"XXXX cross from B"});
    read_planet_nav();
    EXPECT_EQ(names(), (std::vector<std::string>{"cross from B", "one from A"}));
    int i = -1;
    EXPECT_EQ(get_index_from_id("XXXX", 1, &i, 0, 0), 1);
    EXPECT_EQ(i, 0);
}

TEST_F(AptList, AirportCodesAreFoundAsTheyAreStored)
{
    write_default({"LAX three", "LA two", "KSEA four", "Q one"});
    write_package("A", {});
    read_planet_nav();
    struct {
        const char* id;
        const char* name;
    } cases[] = {{"LAX ", "three"}, {"LAX", "three"}, {"LA", "two"},    {"LA  ", "two"},
                 {"KSEA", "four"},  {"Q", "one"},     {"KSEAX", "four"}};
    // Trailing spaces don't matter, and a short code must match whole, so LA doesn't stop at LAX.
    // A fifth character is ignored: KSEAX finds KSEA.
    for (const auto& c : cases) {
        int i = -1;
        ASSERT_EQ(get_index_from_id(c.id, 1, &i, 0, 0), 1) << c.id;
        EXPECT_EQ(vec_apt[i].name, c.name) << c.id;
    }
    int i = -1;
    EXPECT_EQ(get_index_from_id("KSEA", 1, &i, 0, 0), 1); // the list's first airport
    EXPECT_EQ(i, 0);
    // A failed airport search sets the index to 0, which is also KSEA's index, so a caller has to
    // go by the return value. Type 11 fails without touching the index, and type 29 succeeds with
    // index 0 for a code no airport has.
    i = 7;
    EXPECT_EQ(get_index_from_id("KXYZ", 1, &i, 0, 0), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(apt_icao_hash.size(), 4u);
    i = 7;
    EXPECT_EQ(get_index_from_id("KSEA", 11, &i, 0, 0), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(get_index_from_id("anything", 29, &i, 0, 0), 1);
    EXPECT_EQ(i, 0);
}

TEST_F(AptList, TheNearestNavaidOfTheTypeIsFound)
{
    auto navaid = [](int type, const char* id, float lat, float lon) {
        vec_nav_struct n;
        n.type = type;
        snprintf(n.id, sizeof n.id, "%s", id);
        n.lat = lat;
        n.lon = lon;
        vec_nav.push_back(n);
    };
    navaid(3, "SEA", 47.0f, -122.0f);
    navaid(2, "SEA", 34.0f, -118.0f);
    navaid(3, "SEA", 34.5f, -118.5f);
    navaid(3, "SEA", 34.5f, -117.5f);
    navaid(3, "AB", 34.0f, -118.0f);
    int i = -1;
    // The navaid at index 1 is right at this point but of type 2. Indexes 2 and 3 are both half a
    // degree off in latitude and longitude, values a float holds exactly, so the tie is exact and
    // the first is kept.
    EXPECT_EQ(get_index_from_id("SEA", 3, &i, 34.0f, -118.0f), 1);
    EXPECT_EQ(i, 2); // the first of two at the same distance
    EXPECT_EQ(get_index_from_id("SEA ", 3, &i, 46.0f, -122.0f), 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(get_index_from_id("AB ", 3, &i, 0.0f, 0.0f), 1);
    EXPECT_EQ(i, 4);
    // Unlike the airport search, a failed navaid search leaves the index alone, so 9 survives both
    // calls.
    i = 9;
    EXPECT_EQ(get_index_from_id("SEA", 6, &i, 34.0f, -118.0f), 0);
    EXPECT_EQ(get_index_from_id("SEA", 3, &i, 1e10f, 0.0f), 0); // too far to count
    EXPECT_EQ(i, 9);
}

TEST_F(AptList, ThePlanetChoosesTheFolders)
{
    write_default({"KEAR earth"});
    dir.write("Resources/Mars nav data/apt.dat", apt_file({"MARS mars"}));
    dir.write("Custom Scenery/A/Mars nav data/apt.dat", apt_file({"MARS mars from A"}));
    atmo.planet = 1;
    read_planet_nav();
    EXPECT_EQ(names(), (std::vector<std::string>{"mars from A"}));
    // Reading again replaces the whole list, so nothing of Mars is left. Package A has no Earth
    // file here, and a package without a file for the planet adds nothing.
    atmo.planet = 0;
    read_planet_nav();
    EXPECT_EQ(names(), (std::vector<std::string>{"earth"}));
}

} // namespace
