// The preferences folder "Resources:preferences:" with the display
// preferences "Res Q-System.prf" at their defaults: a 1024 x 768 window at
// 32 bits, the display left as it is, no antialiasing, English. The editor
// writes its settings "Set Veldmark.prf" beside it when it quits.

#include "mkdemo.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "shell/prefs.h"

static int make_preferences(const mkdemo_ctx& ctx)
{
    if (MKDEMO_mkdirs(ctx, "Resources/preferences") != 0) return 1;
    app_path = ctx.out;
    mnw = mnw_struct();
    mnw.x_res_req = 1024;
    mnw.y_res_req = 768;
    mnw.col_res_req = 32;
    mnw.set_res = 0;
    mnw.lang = 0;
    mnw.alias_req = 0;
    mnw.keylist_up = 1;
    mnw.prefs_found = 1;
    xtim.prd_FM = 0.02f;
    xtim.prd_UI = 0.02f;
    pref.IO_set(pref_op_display, 1);
    return ouf.fail() ? 1 : 0;
}

static MKDEMO_generator g("preferences", make_preferences);
