// The demo install folder for one test: made the install folder with its
// scenery packages scanned, the texture manager, the object cache and the
// land-use table fresh, the texture resolution at 5 and the log written into
// the test's folder; all put back (library, package list, caches, land uses,
// log) when the record goes.
#pragma once

#include "assets/obj_model.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/texture_manager.h"
#include "packages/scenery_packages.h"
#include "scenery/dsf_load.h"
#include "scenery/env_format.h"

#include "test_support.h"

#include <filesystem>
#include <memory>
#include <string>

class ScopedDemoScenery
{
  public:
    // With `package` named, the install folder is a copy of the demo's in
    // dir with the scenery package fixture of that name added
    // (install_test_package).
    explicit ScopedDemoScenery(const TempDir& dir, const std::string& package = "")
        : log_path(dir.path() + "Log.txt"), kept_(mnw.tex_res)
    {
        tman = tman_class();
        tex_hash.clear();
        obj_cache_reset();
        mnw.tex_res = 5;
        clear_land_uses();
        xer.open(log_path);
        std::string install = std::string(VELDMARK_DEMO_DIR) + "/";
        if (!package.empty()) {
            install = dir.path() + "demo/";
            std::filesystem::create_directories(install);
            for (const char* folder : {"Resources", "Custom Scenery"})
                std::filesystem::copy(std::string(VELDMARK_DEMO_DIR) + "/" + folder,
                                      install + folder, std::filesystem::copy_options::recursive);
            install_test_package(install, package);
        }
        inst.reset(new ScopedInstallFolder(install));
        DSF_ScanSceneryFolder();
    }
    ~ScopedDemoScenery()
    {
        DSF_ClearLibrary();
        scenery_packages.clear();
        package_problems.clear();
        package_is_custom.clear();
        inst.reset();
        xer.close();
        obj_cache_reset();
        tman = tman_class();
        tex_hash.clear();
        clear_land_uses();
        kept_.restore();
    }
    ScopedDemoScenery(const ScopedDemoScenery&) = delete;
    ScopedDemoScenery& operator=(const ScopedDemoScenery&) = delete;

    // What the log holds so far.
    std::string log() const
    {
        xer.flush();
        return TempDir::read(log_path);
    }

  private:
    static void clear_land_uses()
    {
        landuse_path.clear();
        landuse_rank.clear();
        land_use_inited = 0;
    }
    std::string log_path;
    state_guard kept_;
    std::unique_ptr<ScopedInstallFolder> inst;
};
