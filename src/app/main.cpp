/*
 * Passes the command line to runApplication and returns its result as exit status.
 */
#include "app/application.h"

int main(int argc, char** argv)
{
    return tamsel::runApplication(argc, argv);
}
