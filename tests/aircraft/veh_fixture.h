// One aircraft in the list with its flight state attached, and the warnings
// it raises caught as the alert screen would show them.
#pragma once

#include "aircraft/veh_record.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The four lines and the kind of each alert shown.
struct shown_alert {
    std::string l1, l2, l3, l4;
    int kind;
};
extern std::vector<shown_alert> veh_alerts;

class VehTest : public testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
    veh_class& v() { return veh[0]; }
    flt_class& f() { return flt[0]; }

  private:
    state_guard kept_;
};

// An aircraft of ours, built in code: a two-engine piston plane with a
// wing pair, a tailplane pair and a fin, two fuel tanks and three gears.
// Its design is sound; the automatic settings complete it.
void make_twin(veh_class& v);
