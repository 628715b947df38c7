/* Resource ids shared by sandalby.rc and the program that loads them. */
#ifndef SANDALBY_RESOURCE_IDS_H
#define SANDALBY_RESOURCE_IDS_H

#define IDI_SANDALBY 1

/* PNG files kept as RT_RCDATA */
#define IDR_WOODEN_FISH_PNG 101
#define IDR_STICK_PNG 102

#endif
