#include "foundation/redraw.h"

redraw_state redraw;

void REDRAW_ask()
{
    redraw.asked = 1;
    ++redraw.asks;
}

void REDRAW_presented()
{
    ++redraw.presents;
}

int REDRAW_take()
{
    const int asked = redraw.asked;
    redraw.asked = 0;
    return asked;
}

void REDRAW_init()
{
    redraw = redraw_state();
}
