#pragma once

// Developer routine: generates a key pair and prints its private and public
// records as two C array definitions on standard output. It prints a private
// key, so it lives in its own library that the client does not link.
void printKeyArrays();
