/* A loop that counts, and keeps each count in the slot of a table that its
   low two bits pick. */
unsigned int counter;
unsigned int table[4];

__attribute__((noinline)) void step(void)
{
	unsigned int const next = counter + 1;
	counter = next;
	table[next & 3] = next;
}

int main(void)
{
	for (;;)
		step();
}
