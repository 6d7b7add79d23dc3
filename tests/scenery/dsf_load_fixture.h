// The tile loader's tests: a private install folder with one scenery
// package (two for overlays), the reference point at the tile (34, -118) and
// a fresh degree of that tile; tiles are composed and written into the
// package, then loaded.
#pragma once

#include "scenery/dsf_load.h"

#include "engine/degree.h"
#include "engine/layer.h"
#include "foundation/alert.h"
#include "gfx/display_list.h"
#include "packages/scenery_packages.h"

#include "asset_folder.h"
#include "dsf_compose.h"
#include "tile_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

const char* const test_package = "Custom Scenery/Test/";
const char* const test_overlay_package = "Custom Scenery/Over/";
const char* const test_tile_name = "Earth nav data/+30-120/+34-118.dsf";

class DsfLoadTest : public AssetFolderTest
{
  protected:
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        reference.reset(new ScopedTileReference(34, -118));
        alerts().clear();
        MACIBM_hooks.message_box = [](const std::string& text) {
            alerts().push_back(text);
            return true;
        };
        scenery_packages = {test_overlay_package, test_package};
        package_problems = {0, 0};
        package_is_custom = {1, 1};
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
    }
    void TearDown() override
    {
        deg.reset();
        MACIBM_hooks.message_box = nullptr;
        scenery_packages.clear();
        package_problems.clear();
        package_is_custom.clear();
        reference.reset();
        AssetFolderTest::TearDown();
    }
    static std::vector<std::string>& alerts()
    {
        static std::vector<std::string> shown;
        return shown;
    }
    // Writes the tile into the package and loads it into the degree.
    int load(const DSF_ComposeTile& tile, const char* package = test_package)
    {
        const std::string rel = std::string(package) + test_tile_name;
        dir.write(rel, "");
        EXPECT_EQ(DSF_ComposeFile(dir.path() + rel, tile), 1);
        return read_DSF_file(34, -118, deg.get(), package);
    }
    // Writes raw bytes as the tile and loads them.
    int load_bytes(const std::string& bytes, const char* package = test_package)
    {
        dir.write(std::string(package) + test_tile_name, bytes);
        return read_DSF_file(34, -118, deg.get(), package);
    }
    // A small picture at rel below the install folder.
    void write_png(const std::string& rel)
    {
        const std::string png = test_png(90, 160, 60);
        dir.write(rel, png);
    }
    // A terrain definition at rel, its base picture ground.png beside it.
    void write_ter(const std::string& rel, const std::string& commands)
    {
        write_png(rel.substr(0, rel.rfind('/') + 1) + "ground.png");
        dir.write(rel, "A\n800\nTERRAIN\n\nBASE_TEX ground.png\n" + commands);
    }
    std::vector<REN_layer*> layers() const
    {
        std::vector<REN_layer*> out;
        for (REN_layer* l = deg->layers; l; l = l->next)
            out.push_back(l);
        return out;
    }
    std::unique_ptr<REN_degree> deg;
    std::unique_ptr<ScopedTileReference> reference;
};

// A flat patch over the whole tile: two triangles at elevation 0 of the
// given depth (extra values after the normal are ext).
inline DSF_ComposePatch whole_tile_patch(int def, int flags, int depth = 5,
                                         std::vector<double> ext = {})
{
    DSF_ComposePatch p;
    p.def = def;
    p.flags = flags;
    p.depth = depth;
    DSF_ComposePrimitive pr;
    const double corners[6][2] = {{-118, 34}, {-117, 34}, {-117, 35},
                                  {-118, 34}, {-117, 35}, {-118, 35}};
    for (const auto& c : corners) {
        pr.values.insert(pr.values.end(), {c[0], c[1], 0.0, 0.0, 0.0});
        for (int k = 5; k < depth; ++k)
            pr.values.push_back(k - 5 < (int)ext.size() ? ext[k - 5] : 0.0);
    }
    p.primitives.push_back(pr);
    return p;
}
