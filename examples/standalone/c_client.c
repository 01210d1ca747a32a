/* A C11 client of the installed C libraries, built through their pkg-config
 * modules:
 *   cc -std=c11 c_client.c $(pkg-config --cflags --libs splinemath dgnxfer cadxfer)
 * Each call's result is checked against its known value. */
#include <cadxfer.h>
#include <dgnxfer.h>
#include <splinemath.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
    int32_t rc = 0;
    const double a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
    const double dot = BSdotp(&rc, a, b);
    if (rc != BSSUCC || dot != 12.0) {
        fprintf(stderr, "BSdotp gave %g (code %d), not 12\n", dot, rc);
        return 1;
    }

    const int32_t count = 6, nwords = 2;
    uint16_t words[2];
    char text[7];
    DGNXascii_to_rad50(&count, "CELL01", words);
    DGNXrad50_to_ascii(&nwords, words, text);
    if (strcmp(text, "CELL01") != 0) {
        fprintf(stderr, "RAD50 round trip gave \"%s\", not \"CELL01\"\n", text);
        return 1;
    }

    AdEntRec line;
    memset(&line, 0, sizeof line);
    line.hdr.enttype = ADK_LINE;
    char* name = NULL;
    if (ad_genGetEntName(line, &name) != 0 || strcmp(name, "ADLine") != 0) {
        fprintf(stderr, "ad_genGetEntName gave \"%s\", not \"ADLine\"\n", name ? name : "");
        return 1;
    }
    free(name);
    return 0;
}
