#pragma once

// Makes the compiled-in bundle resources available under ":/Resources".
void orvioResourcesInitialize();
